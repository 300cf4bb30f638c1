#pragma once

#include <optional>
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

// The encoding a text's leading XML declaration names; empty without one.
std::string declaredEncoding(std::string_view text);
// Whether that encoding is ISO-8859-1 (by any of its usual names).
bool isLatin1Name(std::string_view encoding);

// The bytes of a document text held as UTF-8, written as its declaration says: under a declaration
// of ISO-8859-1 one byte a character, each character beyond U+00FF as a character reference
// ("&#8364;"), which every XML reader takes back as that character, and marked as read as declared
// (isMarkedAsDeclared); any other text unchanged. Should such a character stand where no reference
// may (a name, a comment), the bytes stay UTF-8 and the declaration is made to say so.
std::string bytesAsDeclared(std::string_view text);

// Older builds stored UTF-8 under a declaration of ISO-8859-1; a reader tells their files from
// those written one byte a character by the mark that only the latter carry: a processing
// instruction right after the declaration, which schemas and other readers pass over.
inline constexpr std::string_view kAsDeclaredMark = "<?bytes as-declared?>";
// Whether the bytes carry the mark after their declaration (white space between them allowed).
bool isMarkedAsDeclared(std::string_view bytes);
// The bytes of a document declared ISO-8859-1, marked when a byte beyond ASCII needs it (ASCII
// reads the same either way) and not marked yet: the mark on a line of its own after the
// declaration. Any other bytes unchanged.
std::string markedAsDeclared(std::string bytes);
// The text of bytes written one byte a character under the mark, as UTF-8 and without the mark,
// which tells how bytes are read and means nothing in a text: a reader of texts takes UTF-8 under
// the declaration of ISO-8859-1 as the text it is, as older builds wrote it. Any other bytes
// unchanged.
std::string textOfMarked(std::string_view bytes);

} // namespace xml
