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

// The same for the bytes of a stored document, read in the encoding that its byte order mark or
// its declaration names (the parser's own detection), written as UTF-8 text.
std::string plainTextOfBytes(std::string_view bytes, std::string& parseError);

// Whether the first bytes announce by their pattern an encoding that is not read byte by byte
// as ASCII is: UTF-16 or UCS-4 (with or without a byte order mark), or EBCDIC. Such bytes are no
// 8-bit text; only the parser reads them.
bool announcesWideEncoding(std::string_view bytes);

} // namespace xml
