#pragma once

#include "xml/NamedNodeMap.h"
#include "xml/NodeList.h"
#include "xml/detail/NodeHandle.h"

#include <memory>
#include <string>
#include <string_view>

struct _xmlNode;

namespace xml {

namespace detail {
struct DocState;
}
class Document;

// The DOM node types with their DOM numbers.
enum class NodeType {
    Invalid = 0,
    Element = 1,
    Attribute = 2,
    Text = 3,
    CData = 4,
    EntityReference = 5,
    Entity = 6,
    ProcessingInstruction = 7,
    Comment = 8,
    Document = 9,
    DocumentType = 10,
    DocumentFragment = 11,
    Notation = 12,
};

// A cheap value handle on one node of a Document; it keeps the node and the document alive,
// also after the node left the document's tree. An empty handle stands for "nothing"; calls on
// it raise com::Error 91.
//
// Names are matched as written in the document, prefix included, whatever namespace the
// prefix or a default declaration binds: selectNodes("fdt:DtmVariable") finds the children
// written with the prefix "fdt".
class Node {
public:
    Node() = default;

    explicit operator bool() const noexcept { return m_handle.node() != nullptr; }
    bool operator==(const Node& other) const noexcept { return m_handle.node() == other.m_handle.node(); }

    NodeType nodeType() const;
    // The qualified name as written ("fdt:DtmVariable"); "#text", "#comment",
    // "#cdata-section", "#document" for the nodes without a name.
    std::string nodeName() const;
    // True when the qualified name as written equals qname (no copy of the name is made).
    bool nameIs(std::string_view qname) const;
    // The URI of the node's namespace; empty when it has none.
    std::string namespaceURI() const;

    // The text of the node and its descendants (an attribute's value).
    std::string text() const;
    // Replaces the children by one text node (an attribute's value by the text).
    void setText(std::string_view text);
    // The value of an attribute, text, comment, CDATA or processing instruction; empty for
    // elements and documents.
    std::string nodeValue() const;
    void setNodeValue(std::string_view value);

    // On an element: the first child element whose qualified name is qname. On the document:
    // the document element when its qualified name is qname. Nothing when there is none.
    Node selectSingleNode(std::string_view qname) const;
    // The child elements whose qualified name is qname, in document order (on the document:
    // the document element when it matches).
    NodeList selectNodes(std::string_view qname) const;

    NodeList childNodes() const;
    bool hasChildNodes() const;
    Node firstChild() const;
    Node lastChild() const;
    Node nextSibling() const;
    Node previousSibling() const;
    Node parentNode() const;

    // The attributes of an element (an empty map for other nodes).
    NamedNodeMap attributes() const;
    // The attribute of that qualified name; nothing when absent or when this is no element.
    Node getNamedItem(std::string_view qname) const;
    // For an attribute: false when only a schema default supplied it, true otherwise.
    bool specified() const;
    // Sets an attribute by qualified name, creating it when absent. "xmlns" and "xmlns:p"
    // declare the default namespace or the prefix p on this element.
    void setAttribute(std::string_view qname, std::string_view value);

    // Inserts newChild before ref (at the end when ref is nothing); a child already in a tree
    // moves. Namespace declarations that the new place already has in scope are dropped from
    // the inserted subtree. Returns the inserted node.
    Node insertBefore(const Node& newChild, const Node& ref);
    Node appendChild(const Node& newChild);
    // Takes the child out of the tree and hands it back; it stays usable while a handle on it
    // (or on a node below it) lives, and is freed when the last one goes.
    Node removeChild(const Node& child);

    Document ownerDocument() const;
    // The node's markup (an attribute as name="value").
    std::string xml() const;

private:
    friend class Document;
    friend class ElementWriter;
    friend class NodeList;
    friend class NamedNodeMap;
    friend class SchemaCache;
    friend class XmlHelper;
    Node(_xmlNode* node, std::shared_ptr<detail::DocState> doc) : m_handle(node, std::move(doc)) {}

    _xmlNode* checked() const;
    const std::shared_ptr<detail::DocState>& state() const noexcept { return m_handle.state(); }

    detail::NodeHandle m_handle;
};

} // namespace xml
