#include "xml/PlainText.h"

#include "xml/Document.h"
#include "xml/SchemaCache.h"

#include <libxml/encoding.h>

#include <algorithm>

namespace xml {

namespace {

// The value of a pseudo-attribute of a declaration; empty without it.
std::string pseudoAttribute(std::string_view declaration, std::string_view name) {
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
    text.replace(0, end, written);
}

std::string written(std::string_view bytes, bool stored, std::string& parseError) {
    // A cache without schemas only parses.
    SchemaCache parser;
    Document document;
    if (!(stored ? parser.ParseBytes(bytes, document) : parser.ParseText(bytes, document))) {
        parseError = parser.ParseErrorText(document);
        return {};
    }
    std::string out = document.xml();
    rewriteDeclaration(out);
    return out;
}

} // namespace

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
