#include "xml/NamedNodeMap.h"

#include "com/Error.h"
#include "xml/Node.h"
#include "xml/detail/DocState.h"
#include "xml/detail/Tree.h"

namespace xml {

using namespace detail;

long NamedNodeMap::length() const {
    long count = 0;
    if (element_)
        for (xmlAttrPtr a = element_->properties; a; a = a->next)
            ++count;
    return count;
}

Node NamedNodeMap::item(long index) const {
    if (element_ == nullptr || index < 0)
        return Node();
    for (xmlAttrPtr a = element_->properties; a; a = a->next, --index)
        if (index == 0)
            return Node(reinterpret_cast<xmlNodePtr>(a), doc_);
    return Node();
}

Node NamedNodeMap::getNamedItem(std::string_view qname) const {
    if (element_ == nullptr)
        return Node();
    return Node(element_, doc_).getNamedItem(qname);
}

Node NamedNodeMap::setNamedItem(const Node& attribute) {
    if (element_ == nullptr)
        com::raise(com::err::ObjectNotSet, "xml.NamedNodeMap");
    xmlNodePtr node = attribute.checked();
    if (node->type != XML_ATTRIBUTE_NODE || node->doc != element_->doc || attribute.doc_ != doc_)
        com::raise(com::err::InvalidProcedureCall, "xml.NamedNodeMap", "The node is no attribute of this document.");
    auto* added = reinterpret_cast<xmlAttrPtr>(node);
    if (added->parent == element_)
        return Node();
    if (added->parent != nullptr)
        com::raise(com::err::InvalidProcedureCall, "xml.NamedNodeMap", "The attribute is set on another element.");
    for (xmlAttrPtr a = element_->properties; a; a = a->next) {
        if (qualifiedNameIs(reinterpret_cast<xmlNodePtr>(a), qualifiedName(node))) {
            // Replaced in place, so the attribute order stays as it was.
            xmlAttrPtr next = a->next;
            xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(a));
            keepPrefixOf(a);
            doc_->trackDetached(reinterpret_cast<xmlNodePtr>(a));
            linkAttribute(element_, added, next);
            return Node(reinterpret_cast<xmlNodePtr>(a), doc_);
        }
    }
    linkAttribute(element_, added, nullptr);
    return Node();
}

} // namespace xml
