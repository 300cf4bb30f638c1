#pragma once

#include "fdt/HARTCommDocument.h"

#include <optional>
#include <string_view>

namespace fdt::detail {

// Reads a HART communication document straight from its text, in one pass and without a tree,
// in any spelling the schema takes and the tree's reader reads alike: white space between
// elements, attributes in any order and either quotes, references in strings, the declaration
// or none, namespace declarations of prefixes nothing uses (the channel declares "fdt" on every
// answer). It checks what the schema checks: each part at most once, the children in their
// order, the required attributes, each number within its type, the bytes in hex, strings of
// characters XML allows. Nothing for a text it does not take whole, valid or not (comments, a
// communication error, prefixed elements, numbers with blanks...): only a parse with validation
// may read or refuse those. Every document it reads is one the parse reads the same.
std::optional<HARTCommDocument> readHartCommDocument(std::string_view text);

} // namespace fdt::detail
