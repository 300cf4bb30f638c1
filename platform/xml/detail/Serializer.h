#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace xml::detail {

// Writes nodes as XML text (UTF-8). Text content is written as it is apart from the markup
// characters, so the line breaks (CR LF) of a formatted document reach the text unchanged.
class Serializer {
public:
    explicit Serializer(std::string& out) : out_(out) {}

    // A node and its subtree; a document as its top-level nodes, each followed by CR LF.
    void write(xmlNodePtr node);

private:
    void writeElement(xmlNodePtr element);
    void writeAttribute(xmlAttrPtr attribute);
    void writeName(xmlNodePtr node);
    void writeText(const xmlChar* text);
    void writeAttributeText(const xmlChar* text);
    void writeEscaped(const xmlChar* text, bool attribute);
    void writeDocumentType(xmlNodePtr node);

    std::string& out_;
};

} // namespace xml::detail
