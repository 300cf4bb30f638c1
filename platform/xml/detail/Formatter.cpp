#include "xml/detail/Formatter.h"

#include "xml/detail/Tree.h"

#include <string_view>

namespace xml::detail {

void Formatter::format(xmlNodePtr node, std::size_t depth) {
    xmlNodePtr child = node->children;
    if (child == nullptr)
        return;
    const bool isElement = node->type == XML_ELEMENT_NODE;
    bool hasChildren = false;
    // The sibling is read first: a child may be taken out, and line breaks go in before it.
    for (xmlNodePtr next; child; child = next) {
        next = child->next;
        if (isElement && isBlankText(child)) {
            state_.detach(child); // line breaks of an earlier formatting
            continue;
        }
        hasChildren = true;
        indent_.push_back('\t');
        format(child, depth + 1);
        indent_.pop_back();
        if (isElement)
            linkChild(node, lineBreak(depth, false), child);
    }
    if (isElement && hasChildren)
        linkChild(node, lineBreak(depth, true), nullptr);
}

xmlNodePtr Formatter::lineBreak(std::size_t depth, bool closing) {
    std::string_view text;
    std::string built;
    if (dict_ == nullptr || depth >= texts_.size() || texts_[depth][closing] == nullptr) {
        built = "\r\n" + indent_;
        if (closing && !indent_.empty())
            built.pop_back();
        text = built;
    }
    if (dict_ == nullptr)
        return xmlNewDocTextLen(state_.doc, bytesOf(text), static_cast<int>(text.size()));
    if (depth >= texts_.size())
        texts_.resize(depth + 1);
    const xmlChar*& interned = texts_[depth][closing];
    if (interned == nullptr)
        interned = xmlDictLookup(dict_, bytesOf(text), static_cast<int>(text.size()));
    xmlNodePtr node = xmlNewDocTextLen(state_.doc, nullptr, 0);
    node->content = const_cast<xmlChar*>(interned); // freed with the dictionary, never by the node
    return node;
}

} // namespace xml::detail
