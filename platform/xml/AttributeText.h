#pragma once

#include <string>
#include <string_view>

namespace xml {

// Appends an attribute's value as the document writer writes it between its quotes: the markup
// characters, quotes, tabs and line breaks as references; the value ends at its first NUL, as a
// node's text does. For a writer that puts a small document together as text, without a tree.
void appendAttributeText(std::string& out, std::string_view value);

} // namespace xml
