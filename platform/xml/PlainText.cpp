#include "xml/PlainText.h"

#include "xml/Document.h"
#include "xml/SchemaCache.h"

namespace xml {

namespace {

// Removes the encoding pseudo-attribute from a leading declaration.
void dropDeclaredEncoding(std::string& text) {
    if (!text.starts_with("<?xml"))
        return;
    const auto end = text.find("?>");
    const auto name = text.find(" encoding", 0);
    if (end == std::string::npos || name == std::string::npos || name > end)
        return;
    const auto quote = text.find_first_of("'\"", name);
    const auto close = quote == std::string::npos ? quote : text.find(text[quote], quote + 1);
    if (close == std::string::npos || close > end)
        return;
    text.erase(name, close + 1 - name);
}

} // namespace

std::string plainText(std::string_view text) {
    // A cache without schemas only parses.
    SchemaCache parser;
    Document document;
    if (!parser.ParseText(text, document))
        return {};
    std::string out = document.xml();
    dropDeclaredEncoding(out);
    return out;
}

} // namespace xml
