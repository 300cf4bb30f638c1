#pragma once

#include "fdt/HARTCommDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace fdt::detail {

// Writes a HART communication document straight as text: the text that the tree which
// HARTCommDocument::StoreElement fills gives when written, without building the tree (a request
// or an answer goes out on every transaction). False, writing nothing, for a document with a
// communication error: that part writes itself into the tree.
bool writeHartCommText(const HARTCommDocument& document, std::string& text);

// The document that writeHartCommText writes as exactly this text; nothing for any other text,
// which only a parse may read. Cheap on every text: a request or an answer that this process
// wrote is read again on its way (the communication object sends on each request its caller
// wrote), however many of them are on their way at once.
std::optional<HARTCommDocument> readHartCommText(std::string_view text);

} // namespace fdt::detail
