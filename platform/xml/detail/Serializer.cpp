/*
 * Turns a libxml2 node, or a whole subtree, into XML text by walking it recursively and appending
 * to the one string the serializer holds by reference. write picks the form by node type; an
 * element gets its start tag and then sends each child back through write. Element text and
 * attribute values share one escaping routine, told apart by a flag, while CDATA sections,
 * comments and processing instructions go out as they are stored.
 */
#include "xml/detail/Serializer.h"

#include "xml/detail/Tree.h"

namespace xml::detail {

void Serializer::write(xmlNodePtr node) {
    switch (node->type) {
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE:
        for (xmlNodePtr c = node->children; c; c = c->next) {
            write(c);
            // A fragment's nodes run on without separators, since they are content for another
            // place; a document holding a declaration and <a/> gets CR LF after both.
            if (node->type != XML_DOCUMENT_FRAG_NODE)
                out_ += "\r\n";
        }
        break;
    case XML_ELEMENT_NODE:
        writeElement(node);
        break;
    case XML_ATTRIBUTE_NODE:
        writeAttribute(reinterpret_cast<xmlAttrPtr>(node));
        break;
    case XML_TEXT_NODE:
        writeText(node->content);
        break;
    case XML_CDATA_SECTION_NODE:
        out_ += "<![CDATA[";
        out_ += view(node->content);
        out_ += "]]>";
        break;
    case XML_ENTITY_REF_NODE:
        out_ += '&';
        out_ += view(node->name);
        out_ += ';';
        break;
    case XML_COMMENT_NODE:
        out_ += "<!--";
        out_ += view(node->content);
        out_ += "-->";
        break;
    case XML_PI_NODE:
        out_ += "<?";
        out_ += view(node->name);
        // Without data no space is written, so a bare target gives <?p?>.
        if (node->content && *node->content) {
            out_ += ' ';
            out_ += view(node->content);
        }
        out_ += "?>";
        break;
    case XML_DTD_NODE:
        writeDocumentType(node);
        break;
    default:
        break;
    }
}

void Serializer::writeElement(xmlNodePtr element) {
    startTag(element);
    // Only an element with no child nodes is closed short. One holding an empty text node has a
    // child and is written as <b></b>.
    if (element->children == nullptr) {
        out_ += "/>";
        return;
    }
    out_ += '>';
    for (xmlNodePtr c = element->children; c; c = c->next)
        write(c);
    out_ += "</";
    writeName(element);
    out_ += '>';
}

void Serializer::startTag(xmlNodePtr element) {
    out_ += '<';
    writeName(element);
    // libxml2 keeps namespace declarations in nsDef, apart from the attributes, so they come out
    // ahead of the attributes wherever the parsed text had them.
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        out_ += " xmlns";
        if (ns->prefix) {
            out_ += ':';
            out_ += view(ns->prefix);
        }
        out_ += "=\"";
        writeAttributeText(ns->href);
        out_ += '"';
    }
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        out_ += ' ';
        writeAttribute(a);
    }
}

void Serializer::writeAttribute(xmlAttrPtr attribute) {
    writeName(reinterpret_cast<xmlNodePtr>(attribute));
    out_ += "=\"";
    // A value may be a list of text and entity reference nodes; references are written back by
    // name, not expanded.
    for (xmlNodePtr c = attribute->children; c; c = c->next) {
        if (c->type == XML_ENTITY_REF_NODE) {
            out_ += '&';
            out_ += view(c->name);
            out_ += ';';
        } else {
            writeAttributeText(c->content);
        }
    }
    out_ += '"';
}

void Serializer::writeName(xmlNodePtr node) {
    std::string_view prefix = prefixOf(node);
    if (!prefix.empty()) {
        out_ += prefix;
        out_ += ':';
    }
    out_ += view(node->name);
}

void Serializer::writeText(const xmlChar* text) { writeEscaped(text, false); }

void Serializer::writeAttributeText(const xmlChar* text) { writeEscaped(text, true); }

void Serializer::writeEscaped(const xmlChar* text, bool attribute) {
    if (text != nullptr)
        appendEscaped(out_, view(text), attribute);
}

void appendEscaped(std::string& out, std::string_view text, bool attribute) {
    // Runs of plain characters go in whole; only the markup characters are replaced. In attribute
    // values quotes, tabs and line breaks become references too, so a reader gets them back
    // instead of spaces. A node's text ends at its first NUL, so the written text does too.
    const char* run = text.data();
    const char* const end = run + text.size();
    // run marks the first character not yet written. For "a<b" the loop reaches '<', appends "a"
    // and "&lt;", moves run to 'b', and appends "b" at the end. The end is treated as a NUL, so
    // the byte behind the view is never read.
    for (const char* c = run;; ++c) {
        std::string_view reference;
        switch (c == end ? '\0' : *c) {
        case '\0': out.append(run, c); return;
        case '&': reference = "&amp;"; break;
        case '<': reference = "&lt;"; break;
        case '>': reference = "&gt;"; break;
        case '"': reference = attribute ? "&quot;" : ""; break;
        case '\t': reference = attribute ? "&#9;" : ""; break;
        case '\n': reference = attribute ? "&#10;" : ""; break;
        case '\r': reference = attribute ? "&#13;" : ""; break;
        default: continue;
        }
        // A quote, tab or line break in element text needs no reference and stays part of the
        // current run.
        if (reference.empty())
            continue;
        out.append(run, c);
        out += reference;
        run = c + 1;
    }
}

void Serializer::writeDocumentType(xmlNodePtr node) {
    xmlBufferPtr buffer = xmlBufferCreate();
    // libxml2 itself formats the declaration, with level and format 0, so it adds no indentation.
    xmlNodeDump(buffer, node->doc, node, 0, 0);
    out_.append(reinterpret_cast<const char*>(xmlBufferContent(buffer)), static_cast<size_t>(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
}

} // namespace xml::detail
