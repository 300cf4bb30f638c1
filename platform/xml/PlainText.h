#pragma once

#include <string>
#include <string_view>

namespace xml {

// The text of an XML document held as UTF-8 (an encoding its declaration names is ignored),
// parsed without validation and without reading anything outside it, and written again as the
// DOM writes a loaded document: white-space-only text left out, each top-level node followed by
// CR LF, and its XML declaration without the encoding (<?xml version="1.0"?>). Empty when the
// text does not parse.
std::string plainText(std::string_view text);
// The same; when the text does not parse, parseError gets the parser's text, which names the
// line and what is wrong.
std::string plainText(std::string_view text, std::string& parseError);

} // namespace xml
