/*
 * Puts a DOM-like interface over a libxml2 tree. Methods get their raw node from checked(), which
 * raises on an empty handle, and then go by the node's type, because libxml2 gives the kinds
 * different structs. Nodes they return are wrapped with the same shared DocState, so all handles
 * on a document refer to one owner. Moving or removing existing nodes goes through that state,
 * which frees what no handle reaches; the raw pointers used in between are not held by anything
 * here.
 */
#include "xml/Node.h"

#include "com/Error.h"
#include "xml/Document.h"
#include "xml/detail/DocState.h"
#include "xml/detail/Serializer.h"
#include "xml/detail/Tree.h"

#include <libxml/tree.h>

namespace xml {

using namespace detail;

namespace {

const char* kNodeSource = "xml.Node";

[[noreturn]] void invalidCall(const char* what) { com::raise(com::err::InvalidProcedureCall, kNodeSource, what); }

// Valid only after the type was tested. libxml2 lays out both structs alike in their leading
// fields (type, name, links, doc), but an attribute has no properties or nsDef.
xmlAttrPtr asAttribute(xmlNodePtr node) { return reinterpret_cast<xmlAttrPtr>(node); }

bool isContainer(xmlNodePtr node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE || node->type == XML_DOCUMENT_FRAG_NODE;
}

// xmlNodeGetContent returns a new string that the caller owns, so it is copied first and then
// freed.
std::string contentOf(xmlNodePtr node) {
    xmlChar* text = xmlNodeGetContent(node);
    std::string result(view(text));
    xmlFree(text);
    return result;
}

// Takes every child out of the tree; those that no handle reaches are freed.
void detachChildren(DocState& state, xmlNodePtr node) {
    // The first child is read anew each round, so the loop ends only because detach unlinks it;
    // stepping along next would follow a node that may be freed by then.
    while (xmlNodePtr child = node->children)
        state.detach(child);
}

// Comments, processing instructions and a DTD can stand beside the root among a document's
// children, so the first child will not do.
xmlNodePtr rootElement(xmlNodePtr documentNode) {
    for (xmlNodePtr c = documentNode->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return c;
    return nullptr;
}

void declareNamespace(xmlNodePtr element, std::string_view prefix, std::string_view uri) {
    std::string href(uri);
    std::string prefixText(prefix);
    // libxml2 marks the default namespace by a null prefix; an empty string would not compare
    // equal to it, and the existing declaration would be missed.
    const xmlChar* p = prefix.empty() ? nullptr : reinterpret_cast<const xmlChar*>(prefixText.c_str());
    for (xmlNsPtr ns = element->nsDef; ns; ns = ns->next) {
        if (xmlStrEqual(ns->prefix, p)) {
            // The record is changed in place rather than replaced, since elements and attributes
            // point to it; those bound to it follow to the new URI. The old string belongs to the
            // record and is freed here.
            xmlFree(const_cast<xmlChar*>(ns->href));
            ns->href = xmlStrdup(reinterpret_cast<const xmlChar*>(href.c_str()));
            return;
        }
    }
    if (xmlNewNs(element, reinterpret_cast<const xmlChar*>(href.c_str()), p) == nullptr)
        invalidCall("The namespace declaration is not allowed.");
}

} // namespace

xmlNodePtr Node::checked() const {
    xmlNodePtr node = m_handle.node();
    if (node == nullptr)
        com::raise(com::err::ObjectNotSet, kNodeSource);
    return node;
}

NodeType Node::nodeType() const {
    // Mapped case by case instead of cast, because libxml2 has kinds with numbers beyond the DOM's
    // twelve: an HTML document counts as a Document, a DTD as a DocumentType.
    switch (checked()->type) {
    case XML_ELEMENT_NODE: return NodeType::Element;
    case XML_ATTRIBUTE_NODE: return NodeType::Attribute;
    case XML_TEXT_NODE: return NodeType::Text;
    case XML_CDATA_SECTION_NODE: return NodeType::CData;
    case XML_ENTITY_REF_NODE: return NodeType::EntityReference;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return NodeType::Entity;
    case XML_PI_NODE: return NodeType::ProcessingInstruction;
    case XML_COMMENT_NODE: return NodeType::Comment;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return NodeType::Document;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return NodeType::DocumentType;
    case XML_DOCUMENT_FRAG_NODE: return NodeType::DocumentFragment;
    case XML_NOTATION_NODE: return NodeType::Notation;
    default: return NodeType::Invalid;
    }
}

std::string Node::nodeName() const {
    xmlNodePtr node = checked();
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: return qualifiedName(node);
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return std::string(view(node->name));
    }
}

bool Node::nameIs(std::string_view qname) const {
    xmlNodePtr node = checked();
    return (node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE) && qualifiedNameIs(node, qname);
}

std::string Node::namespaceURI() const {
    xmlNodePtr node = checked();
    // Stays null for the other kinds, whose structs need not have a namespace at that place; a
    // document keeps other data there.
    const xmlNs* ns = nullptr;
    if (node->type == XML_ELEMENT_NODE)
        ns = node->ns;
    else if (node->type == XML_ATTRIBUTE_NODE)
        ns = asAttribute(node)->ns;
    return ns ? std::string(view(ns->href)) : std::string();
}

std::string Node::text() const {
    xmlNodePtr node = checked();
    if (node->type == XML_ATTRIBUTE_NODE)
        return attributeValue(asAttribute(node));
    return contentOf(node);
}

void Node::setText(std::string_view text) {
    xmlNodePtr node = checked();
    if (node->type == XML_ATTRIBUTE_NODE) {
        setAttributeValue(asAttribute(node), text);
    } else if (node->type == XML_ELEMENT_NODE) {
        // The old children go first, so an empty text leaves the element with no child at all
        // rather than with an empty text node.
        detachChildren(*state(), node);
        if (!text.empty()) {
            // The length is passed along because a string_view need not end in a zero byte.
            xmlNodePtr child =
                xmlNewDocTextLen(node->doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
            linkChild(node, child, nullptr);
        }
    } else if (node->type == XML_DOCUMENT_NODE) {
        invalidCall("The text of a document cannot be set.");
    } else {
        // Text, CDATA, comments and processing instructions take the value; the remaining kinds
        // raise an error there.
        setNodeValue(text);
    }
}

std::string Node::nodeValue() const {
    xmlNodePtr node = checked();
    switch (node->type) {
    case XML_ATTRIBUTE_NODE: return attributeValue(asAttribute(node));
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return std::string(view(node->content));
    default: return {};
    }
}

void Node::setNodeValue(std::string_view value) {
    xmlNodePtr node = checked();
    switch (node->type) {
    case XML_ATTRIBUTE_NODE: setAttributeValue(asAttribute(node), value); break;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: {
        // The copy supplies the closing zero that libxml2 needs. For these kinds the content is
        // stored as it stands, so "&" needs no escaping.
        std::string content(value);
        xmlNodeSetContent(node, reinterpret_cast<const xmlChar*>(content.c_str()));
        break;
    }
    default: invalidCall("This node has no value to set.");
    }
}

Node Node::selectSingleNode(std::string_view qname) const {
    xmlNodePtr node = checked();
    // A document is matched only against its root: for <a><b/></a>, "a" finds the element and "b"
    // finds nothing. Asked on the element a, "b" finds the child; deeper descendants are not
    // searched in either case.
    if (node->type == XML_DOCUMENT_NODE) {
        xmlNodePtr root = rootElement(node);
        return root && qualifiedNameIs(root, qname) ? Node(root, state()) : Node();
    }
    if (node->type != XML_ELEMENT_NODE)
        return Node();
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && qualifiedNameIs(c, qname))
            return Node(c, state());
    return Node();
}

NodeList Node::selectNodes(std::string_view qname) const {
    xmlNodePtr node = checked();
    std::vector<xmlNodePtr> found;
    if (node->type == XML_DOCUMENT_NODE) {
        xmlNodePtr root = rootElement(node);
        if (root && qualifiedNameIs(root, qname))
            found.push_back(root);
    } else if (node->type == XML_ELEMENT_NODE) {
        for (xmlNodePtr c = node->children; c; c = c->next)
            if (c->type == XML_ELEMENT_NODE && qualifiedNameIs(c, qname))
                found.push_back(c);
    }
    // The pointers were bare until now; the list's snapshot holds each of them from here on, so
    // the tree must not be edited between collecting and this line.
    return NodeList(std::move(found), state());
}

NodeList Node::childNodes() const {
    xmlNodePtr node = checked();
    std::vector<xmlNodePtr> children;
    for (xmlNodePtr c = node->children; c; c = c->next)
        children.push_back(c);
    return NodeList(std::move(children), state());
}

bool Node::hasChildNodes() const { return checked()->children != nullptr; }

Node Node::firstChild() const {
    xmlNodePtr c = checked()->children;
    return c ? Node(c, state()) : Node();
}

Node Node::lastChild() const {
    xmlNodePtr c = checked()->last;
    return c ? Node(c, state()) : Node();
}

Node Node::nextSibling() const {
    xmlNodePtr node = checked();
    xmlNodePtr s = node->next;
    return s ? Node(s, state()) : Node();
}

Node Node::previousSibling() const {
    xmlNodePtr node = checked();
    xmlNodePtr s = node->prev;
    return s ? Node(s, state()) : Node();
}

Node Node::parentNode() const {
    xmlNodePtr node = checked();
    // libxml2 keeps the owning element in an attribute's parent field, but in the DOM an attribute
    // has no parent.
    if (node->type == XML_ATTRIBUTE_NODE)
        return Node();
    xmlNodePtr p = node->parent;
    return p ? Node(p, state()) : Node();
}

NamedNodeMap Node::attributes() const {
    xmlNodePtr node = checked();
    return node->type == XML_ELEMENT_NODE ? NamedNodeMap(node, state()) : NamedNodeMap();
}

Node Node::getNamedItem(std::string_view qname) const {
    xmlNodePtr node = checked();
    if (node->type != XML_ELEMENT_NODE)
        return Node();
    for (xmlAttrPtr a = node->properties; a; a = a->next)
        if (qualifiedNameIs(reinterpret_cast<xmlNodePtr>(a), qname))
            return Node(reinterpret_cast<xmlNodePtr>(a), state());
    return Node();
}

bool Node::specified() const {
    xmlNodePtr node = checked();
    // Nodes other than attributes count as specified; the origin is read only once the type is
    // known.
    return node->type != XML_ATTRIBUTE_NODE || originOf(asAttribute(node)) != AttributeOrigin::SchemaDefault;
}

void Node::setAttribute(std::string_view qname, std::string_view value) {
    xmlNodePtr node = checked();
    if (node->type != XML_ELEMENT_NODE)
        invalidCall("Attributes can only be set on elements.");
    // libxml2 keeps namespace declarations apart from the attributes, so they must be dealt with
    // before the lookup by name, which would not find them.
    if (qname == "xmlns")
        return declareNamespace(node, {}, value);
    // Six characters are cut off, so "xmlns:fdt" declares the prefix "fdt".
    if (qname.starts_with("xmlns:"))
        return declareNamespace(node, qname.substr(6), value);
    // The node is kept and only its value changes, so its place in the order stays and handles on
    // it see the new value.
    if (Node existing = getNamedItem(qname)) {
        setOrigin(asAttribute(existing.m_handle.node()), AttributeOrigin::Set); // no longer a schema default
        setAttributeValue(asAttribute(existing.m_handle.node()), value);
        return;
    }
    auto [prefix, local] = splitQualifiedName(qname);
    std::string text(value);
    // The prefix is looked up from this element upwards, so it has to be declared there before the
    // call. An attribute without a prefix gets no namespace, even where a default one is declared.
    xmlNsPtr ns = prefix.empty() ? nullptr : xmlSearchNs(node->doc, node, reinterpret_cast<const xmlChar*>(prefix.c_str()));
    // With "fdt" bound, "fdt:nodeId" is stored as "nodeId" plus the namespace; with it unbound,
    // the whole "fdt:nodeId" becomes the name, so that the prefix is not lost.
    const std::string name = ns ? local : std::string(qname);
    xmlAttrPtr attribute = xmlNewDocProp(node->doc, reinterpret_cast<const xmlChar*>(name.c_str()), nullptr);
    attribute->ns = ns;
    setAttributeValue(attribute, text);
    // Linked last, when namespace and value are in place; a null successor means there is no
    // attribute to put it before.
    linkAttribute(node, attribute, nullptr);
}

// All tests run before the first change, so a refused call leaves the tree as it was. The work
// itself, including taking the child from its old place, is left to the state's insert.
Node Node::insertBefore(const Node& newChild, const Node& ref) {
    xmlNodePtr parent = checked();
    xmlNodePtr child = newChild.checked();
    xmlNodePtr before = ref.m_handle.node();
    if (!isContainer(parent))
        invalidCall("This node cannot have children.");
    if (child->doc != parent->doc || newChild.state() != state())
        invalidCall("The node belongs to another document.");
    if (child->type == XML_ATTRIBUTE_NODE || child->type == XML_DOCUMENT_NODE)
        invalidCall("This node cannot be inserted as a child.");
    // An empty ref gives a null pointer, which passes this test and means the end of the children.
    if (before && before->parent != parent)
        invalidCall("The reference node is not a child of this node.");
    // The node already stands where it is wanted, and it could not serve as the reference point
    // while being moved.
    if (before == child)
        return newChild;
    // Climbs from the parent itself to the top, so inserting a node into itself is caught in the
    // first round and inserting it into a descendant further up. Otherwise the tree would get a
    // cycle.
    for (xmlNodePtr up = parent; up; up = up->parent)
        if (up == child)
            invalidCall("A node cannot be inserted below itself.");
    if (parent->type == XML_DOCUMENT_NODE && child->type == XML_ELEMENT_NODE) {
        xmlNodePtr root = rootElement(parent);
        // The present root may be given again, which lets it move among the comments around it.
        if (root && root != child)
            invalidCall("Only one top level element is allowed in an XML document.");
    }
    state()->insert(parent, child, before);
    return newChild;
}

Node Node::appendChild(const Node& newChild) { return insertBefore(newChild, Node()); }

Node Node::removeChild(const Node& child) {
    xmlNodePtr parent = checked();
    xmlNodePtr node = child.checked();
    // The parent test alone would let an attribute through, as its parent field names this
    // element.
    if (node->parent != parent || node->type == XML_ATTRIBUTE_NODE)
        invalidCall("The node is not a child of this node.");
    // The caller's handle still reaches the node, so detach unlinks it without freeing it.
    state()->detach(node);
    return child;
}

Document Node::ownerDocument() const {
    // Called only for the error it raises on an empty handle.
    checked();
    return Document(state());
}

std::string Node::xml() const {
    std::string out;
    Serializer(out).write(checked());
    return out;
}

} // namespace xml
