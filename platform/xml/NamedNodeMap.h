#pragma once

#include "xml/detail/NodeHandle.h"

#include <memory>
#include <string_view>

struct _xmlNode;

namespace xml {

namespace detail {
struct DocState;
}
class Node;

// The attributes of one element, looked up by qualified name as written ("fdt:nodeId").
class NamedNodeMap {
public:
    NamedNodeMap() = default;

    long length() const;
    // Nothing when the index is outside the map.
    Node item(long index) const;
    // Nothing when the element has no attribute of that name.
    Node getNamedItem(std::string_view qname) const;
    // Sets an attribute node (created by the element's document) on the element; an attribute
    // of the same qualified name is replaced and handed back, else nothing is.
    Node setNamedItem(const Node& attribute);

private:
    friend class Node;
    NamedNodeMap(_xmlNode* element, std::shared_ptr<detail::DocState> doc) : m_element(element, std::move(doc)) {}

    detail::NodeHandle m_element;
};

} // namespace xml
