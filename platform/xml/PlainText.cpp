/*
 * Rewrites XML documents in one plain form by parsing and writing them again, and converts between
 * UTF-8 text and bytes declared as ISO-8859-1. On the way out, bytesAsDeclared recodes the text
 * and marks it if needed; on the way in, textOfMarked recodes only marked bytes and drops the
 * mark. Since UTF-8 may stand under the same declaration, the mark alone decides how bytes are
 * read, and both directions must agree on it. Declarations are searched as plain text up to the
 * first "?>".
 */
#include "xml/PlainText.h"

#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include "com/Strings.h"
#include "com/TextEncodings.h"

#include <libxml/encoding.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace xml {

namespace {

// Whether every byte is below 0x80, read eight at a time: every save's data set passes here.
bool isAsciiText(std::string_view text) {
    // Has the top bit of each of the eight bytes set, so one test covers them all, whatever the
    // machine's byte order.
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    size_t at = 0;
    for (; at + sizeof(uint64_t) <= text.size(); at += sizeof(uint64_t)) {
        uint64_t word = 0;
        // Copied rather than read through a cast pointer, as the text may start at an unaligned
        // address.
        std::memcpy(&word, text.data() + at, sizeof(word));
        if ((word & kHighBits) != 0)
            return false;
    }
    // The rest that fills no word: of 19 bytes, two words cover 16 and this loop tests 3.
    for (; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) >= 0x80)
            return false;
    return true;
}

// The value of a pseudo-attribute of a declaration; empty without it.
std::string pseudoAttribute(std::string_view declaration, std::string_view name) {
    // A failed search hands npos on to the next step, so the one test below covers a missing name,
    // opening quote or closing quote. In <?xml version="1.0" the name is at 6 and the quotes at 14
    // and 18, which gives the three characters from 15. The closing quote must be of the same kind
    // as the opening one.
    const auto at = declaration.find(name);
    const auto quote = at == std::string_view::npos ? at : declaration.find_first_of("'\"", at + name.size());
    const auto close = quote == std::string_view::npos ? quote : declaration.find(declaration[quote], quote + 1);
    if (close == std::string_view::npos)
        return {};
    return std::string(declaration.substr(quote + 1, close - quote - 1));
}

// Writes a leading declaration as the DOM does: double quotes, the version, and standalone when
// given; no encoding, as the text is no longer bytes.
void rewriteDeclaration(std::string& text) {
    if (!text.starts_with("<?xml"))
        return;
    const auto end = text.find("?>");
    if (end == std::string::npos)
        return;
    const std::string_view declaration = std::string_view(text).substr(0, end);
    std::string written = "<?xml version=\"" + pseudoAttribute(declaration, "version") + "\"";
    if (const std::string standalone = pseudoAttribute(declaration, "standalone"); !standalone.empty())
        written += " standalone=\"" + standalone + "\"";
    // Replaces up to but not including "?>", which stays. The declaration is a view into this
    // text, so the new one must be complete before this line.
    text.replace(0, end, written);
}

// The text without the mark after its declaration (with the line break before it).
std::string withoutMark(std::string text) {
    const auto end = text.find("?>");
    if (!text.starts_with("<?xml") || end == std::string::npos)
        return text;
    const auto mark = text.find_first_not_of(" \t\r\n", end + 2);
    if (mark == std::string::npos || std::string_view(text).substr(mark).compare(0, kAsDeclaredMark.size(), kAsDeclaredMark) != 0)
        return text;
    // Removes the white space and the mark together. With "?>" at 19 and the mark at 23 after a CR
    // LF, 23 characters go from 21 on: 2 for the line break and 21 for the mark.
    text.erase(end + 2, mark + kAsDeclaredMark.size() - end - 2);
    return text;
}

std::string written(std::string_view bytes, bool stored, std::string& parseError) {
    // A cache without schemas only parses.
    SchemaCache parser;
    Document document;
    // Stored bytes let the parser find the encoding, while text is taken as UTF-8. Only a failure
    // writes parseError; on success it keeps what the caller had in it.
    if (!(stored ? parser.ParseBytes(bytes, document) : parser.ParseText(bytes, document))) {
        parseError = parser.ParseErrorText(document);
        return {};
    }
    std::string out = withoutMark(document.xml());
    rewriteDeclaration(out);
    return out;
}

// Where a character of a document stands: only in text and in an attribute's value may a
// character reference stand for it.
enum class Place { Text, Markup, Value, Comment, Instruction, CData };

// The code point of a well-formed UTF-8 sequence.
char32_t codePoint(std::string_view sequence) {
    const auto lead = static_cast<unsigned char>(sequence[0]);
    // The lead byte carries 5, 4 or 3 bits for a length of 2, 3 or 4, and each further byte adds
    // 6. For E2 82 AC that gives 2, then 130, then 8364 (U+20AC).
    char32_t point = sequence.size() == 2 ? (lead & 0x1F) : sequence.size() == 3 ? (lead & 0x0F) : (lead & 0x07);
    for (std::size_t i = 1; i < sequence.size(); ++i)
        point = (point << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3F);
    return point;
}

// The ISO-8859-1 bytes of the document; nothing when a character beyond U+00FF stands where no
// reference may, or the text is no UTF-8.
std::optional<std::string> latin1Bytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    Place place = Place::Text;
    char quote = 0;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        // Such bytes are never markup, so they are settled before the place is looked at. C3 A9
        // becomes the single byte E9; U+20AC becomes "&#8364;" in text or a value and ends the
        // conversion elsewhere, where a reference would not be read as the character.
        if (static_cast<unsigned char>(c) >= 0x80) {
            const std::size_t length = com::utf8CharacterLength(text, at);
            if (length < 2)
                return std::nullopt;
            const char32_t point = codePoint(text.substr(at, length));
            if (point <= 0xFF)
                out += static_cast<char>(point);
            else if (place == Place::Text || place == Place::Value)
                out += "&#" + std::to_string(static_cast<unsigned long>(point)) + ";";
            else
                return std::nullopt;
            at += length;
            continue;
        }
        const std::string_view rest = text.substr(at);
        std::string_view close;
        switch (place) {
        case Place::Text:
            // The longer openings must be tested before the bare "<" that they all begin with.
            // Only the place changes here; the characters themselves are copied below, one by one.
            if (rest.starts_with("<!--"))
                place = Place::Comment;
            else if (rest.starts_with("<?"))
                place = Place::Instruction;
            else if (rest.starts_with("<![CDATA["))
                place = Place::CData;
            else if (c == '<')
                place = Place::Markup;
            break;
        case Place::Markup:
            if (c == '"' || c == '\'') {
                // Within a value only the same quote ends it, so a ">" or the other quote there
                // does not end the tag.
                place = Place::Value;
                quote = c;
            } else if (c == '>') {
                place = Place::Text;
            }
            break;
        case Place::Value:
            if (c == quote)
                place = Place::Markup;
            break;
        case Place::Comment: close = "-->"; break;
        case Place::Instruction: close = "?>"; break;
        case Place::CData: close = "]]>"; break;
        }
        // The end mark is set only in comments, instructions and CDATA; it is copied whole and
        // leads back to text.
        if (!close.empty() && rest.starts_with(close)) {
            out += close;
            at += close.size();
            place = Place::Text;
            continue;
        }
        out += c;
        ++at;
    }
    return out;
}

} // namespace

std::string declaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml"))
        return {};
    const auto end = text.find("?>");
    if (end == std::string_view::npos)
        return {};
    return pseudoAttribute(text.substr(0, end), "encoding");
}

bool isLatin1Name(std::string_view encoding) {
    for (const char* name : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "latin1", "latin-1"})
        if (com::equalsNoCase(encoding, name))
            return true;
    return false;
}

std::string bytesAsDeclared(std::string_view text) {
    if (!isLatin1Name(declaredEncoding(text)))
        return std::string(text);
    // ASCII is the same bytes in either encoding; every data set is saved through here.
    if (isAsciiText(text))
        return std::string(text);
    // The mark is added only if a byte beyond ASCII is left: a text whose only such character
    // became "&#8364;" is now plain ASCII and stays unmarked.
    if (auto bytes = latin1Bytes(text))
        return markedAsDeclared(std::move(*bytes));
    // These searches succeed, as declaredEncoding has already read a quoted name here. Only the
    // name between the quotes is replaced, and the rest is copied unchanged.
    const auto end = text.find("?>");
    const std::string_view declaration = text.substr(0, end);
    const auto name = declaration.find("encoding");
    const auto quote = declaration.find_first_of("'\"", name);
    const auto close = declaration.find(declaration[quote], quote + 1);
    return std::string(text.substr(0, quote + 1)) + "UTF-8" + std::string(text.substr(close));
}

bool isMarkedAsDeclared(std::string_view bytes) {
    if (!bytes.starts_with("<?xml"))
        return false;
    const auto end = bytes.find("?>");
    if (end == std::string_view::npos)
        return false;
    const auto next = bytes.find_first_not_of(" \t\r\n", end + 2);
    return next != std::string_view::npos && bytes.substr(next).starts_with(kAsDeclaredMark);
}

std::string markedAsDeclared(std::string bytes) {
    // Testing for the mark first makes a second call harmless, and the encoding test ensures that
    // there is a "?>" to insert after.
    if (!isLatin1Name(declaredEncoding(bytes)) || isMarkedAsDeclared(bytes) || isAsciiText(bytes))
        return bytes;
    bytes.insert(bytes.find("?>") + 2, "\r\n" + std::string(kAsDeclaredMark));
    return bytes;
}

std::string textOfMarked(std::string_view bytes) {
    if (!isLatin1Name(declaredEncoding(bytes)) || !isMarkedAsDeclared(bytes))
        return std::string(bytes);
    // Recoding first does no harm to the mark, which is pure ASCII and is still found afterwards.
    return withoutMark(com::latin1ToUtf8(bytes));
}

std::string plainText(std::string_view text) {
    std::string parseError;
    return plainText(text, parseError);
}

std::string plainText(std::string_view text, std::string& parseError) {
    return written(text, false, parseError);
}

std::string plainTextOfBytes(std::string_view bytes, std::string& parseError) {
    return written(bytes, true, parseError);
}

bool announcesWideEncoding(std::string_view bytes) {
    if (bytes.size() < 2)
        return false;
    // At most four bytes are passed, enough for the patterns tested here. A UTF-8 byte order mark
    // or an ordinary "<?xm" start ends in the default branch.
    switch (xmlDetectCharEncoding(reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(std::min<std::size_t>(bytes.size(), 4)))) {
    case XML_CHAR_ENCODING_UTF16LE:
    case XML_CHAR_ENCODING_UTF16BE:
    case XML_CHAR_ENCODING_UCS4LE:
    case XML_CHAR_ENCODING_UCS4BE:
    case XML_CHAR_ENCODING_UCS4_2143:
    case XML_CHAR_ENCODING_UCS4_3412:
    case XML_CHAR_ENCODING_EBCDIC: return true;
    default: return false;
    }
}

} // namespace xml
