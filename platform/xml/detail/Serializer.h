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
    // An element's start tag up to its closing "/>" or ">", which the caller writes: the name,
    // the namespace declarations, the attributes.
    void startTag(xmlNodePtr element);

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

// Appends text with the markup characters replaced as the serializer writes them: in element
// text "&", "<" and ">"; in an attribute value also quotes, tabs and line breaks. Stops at the
// first NUL, where a node's text ends.
void appendEscaped(std::string& out, std::string_view text, bool attribute);

} // namespace xml::detail
