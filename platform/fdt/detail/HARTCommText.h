#pragma once

#include "fdt/HARTCommDocument.h"

#include <string>

namespace fdt::detail {

// Writes a HART communication document straight as text: the text that the tree which
// HARTCommDocument::StoreElement fills gives when written, without building the tree (a request
// or an answer goes out on every transaction). False, writing nothing, for a document with a
// communication error: that part writes itself into the tree.
bool writeHartCommText(const HARTCommDocument& document, std::string& text);

} // namespace fdt::detail
