#include "xml/XmlHelper.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "xml/Document.h"
#include "xml/TypedValue.h"

namespace xml {

namespace {

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

} // namespace

void XmlHelper::SetOrCreateAttribute(Node node, std::string_view name, const com::Variant& value,
                                     std::string_view xdrType) {
    if (!node)
        com::raise(com::err::ObjectNotSet, "xml.XmlHelper");
    if (node.nodeType() != NodeType::Element)
        com::raise(com::err::InvalidProcedureCall, "xml.XmlHelper", "Attributes can only be set on elements.");
    const std::string text = toText(value, xdrType);
    Node attribute = node.getNamedItem(name);
    if (attribute && attribute.specified()) {
        attribute.setNodeValue(text);
        return;
    }
    // A value that only the schema supplied is replaced by an attribute of the document's own.
    Node created = node.ownerDocument().createAttribute(name);
    created.setNodeValue(text);
    node.attributes().setNamedItem(created);
}

void XmlHelper::SetOrCreateAttributeIfDefined(Node node, std::string_view name, const com::Variant& value,
                                              bool defined, std::string_view xdrType) {
    if (defined)
        SetOrCreateAttribute(std::move(node), name, value, xdrType);
}

void XmlHelper::CreateElements(Node node, std::string_view name, const std::vector<StorableElement*>& items,
                               std::string_view prefix) {
    if (!node)
        com::raise(com::err::ObjectNotSet, "xml.XmlHelper");
    for (Node child = node.firstChild(); child;) {
        Node next = child.nextSibling();
        if (child.nodeType() == NodeType::Element && child.nameIs(name))
            node.removeChild(child);
        child = next;
    }
    const std::string ns = com::equalsNoCase(prefix, "fdt") ? std::string(kFdtNamespace) : node.namespaceURI();
    Document document = node.ownerDocument();
    for (StorableElement* item : items) {
        if (item == nullptr)
            continue;
        Node element = document.createNode(name, ns);
        try {
            item->StoreElement(element);
        } catch (const std::exception&) {
            continue; // the item is left out; the next one is written
        }
        node.appendChild(element);
    }
}

void XmlHelper::PrettyFormatXMLDoc(Node node, std::string indent) {
    if (!node)
        com::raise(com::err::ObjectNotSet, "xml.XmlHelper");
    const bool isElement = node.nodeType() == NodeType::Element;
    NodeList children = node.childNodes();
    if (children.length() == 0)
        return;
    Document document = node.ownerDocument();
    std::string childIndent = indent + '\t';
    bool hasChildren = false;
    for (Node child : children) {
        if (isElement && child.nodeType() == NodeType::Text && isBlank(child.nodeValue())) {
            node.removeChild(child); // line breaks of an earlier formatting
            continue;
        }
        hasChildren = true;
        PrettyFormatXMLDoc(child, childIndent);
        if (isElement)
            node.insertBefore(document.createTextNode("\r\n" + indent), child);
    }
    if (isElement && hasChildren)
        node.appendChild(document.createTextNode("\r\n" + indent.substr(0, indent.empty() ? 0 : indent.size() - 1)));
}

} // namespace xml
