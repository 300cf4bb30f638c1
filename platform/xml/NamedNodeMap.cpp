/*
 * Shows an element's attributes as a map that walks libxml2's own attribute chain on each call, so
 * no separate list can go out of date. Lookup by name goes through Node, and changes go through
 * the DocState that the map shares with the nodes it hands out. A map without an element reads as
 * empty, but setting an attribute on it raises an error.
 */
#include "xml/NamedNodeMap.h"

#include "com/Error.h"
#include "xml/Node.h"
#include "xml/detail/DocState.h"
#include "xml/detail/Tree.h"

namespace xml {

using namespace detail;

namespace {

const char* kNamedNodeMapSource = "xml.NamedNodeMap";

xmlNodePtr asNode(xmlAttrPtr attribute) { return reinterpret_cast<xmlNodePtr>(attribute); }

} // namespace

long NamedNodeMap::length() const {
    long count = 0;
    if (xmlNodePtr element = m_element.node())
        for (xmlAttrPtr a = element->properties; a; a = a->next)
            ++count;
    return count;
}

Node NamedNodeMap::item(long index) const {
    xmlNodePtr element = m_element.node();
    if (element == nullptr || index < 0)
        return Node();
    // The index counts down as the chain is walked: item(2) passes two attributes and returns the
    // third. An index beyond the end runs off the chain and gives an empty Node.
    for (xmlAttrPtr a = element->properties; a; a = a->next, --index)
        if (index == 0)
            return Node(asNode(a), m_element.state());
    return Node();
}

Node NamedNodeMap::getNamedItem(std::string_view qname) const {
    if (m_element.node() == nullptr)
        return Node();
    return Node(m_element.node(), m_element.state()).getNamedItem(qname);
}

Node NamedNodeMap::setNamedItem(const Node& attribute) {
    xmlNodePtr element = m_element.node();
    if (element == nullptr)
        com::raise(com::err::ObjectNotSet, kNamedNodeMapSource);
    xmlNodePtr node = attribute.checked();
    DocState& state = *m_element.state();
    if (node->type != XML_ATTRIBUTE_NODE || node->doc != element->doc || attribute.state() != m_element.state())
        com::raise(com::err::InvalidProcedureCall, kNamedNodeMapSource, "The node is no attribute of this document.");
    auto* added = reinterpret_cast<xmlAttrPtr>(node);
    // Already set here, so nothing changes. Without this test the loop below would meet the node
    // itself as the one to replace.
    if (added->parent == element)
        return Node();
    if (added->parent != nullptr)
        com::raise(com::err::InvalidProcedureCall, kNamedNodeMapSource, "The attribute is set on another element.");
    const std::string name = qualifiedName(node);
    for (xmlAttrPtr a = element->properties; a; a = a->next) {
        if (qualifiedNameIs(asNode(a), name)) {
            // Replaced in place, so the attribute order stays as it was; the handle handed
            // back keeps the replaced one.
            Node replaced(asNode(a), m_element.state());
            // Read before the detach takes the attribute out of the chain; null means it was the
            // last one.
            xmlAttrPtr next = a->next;
            state.detach(asNode(a));
            state.insertAttribute(element, added, next);
            return replaced;
        }
    }
    state.insertAttribute(element, added, nullptr);
    return Node();
}

} // namespace xml
