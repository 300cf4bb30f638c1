#include "xml/XmlHelper.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "xml/Document.h"
#include "xml/TypedValue.h"
#include "xml/detail/DocState.h"
#include "xml/detail/Tree.h"

namespace xml {

using namespace detail;

namespace {

const char* kSource = "xml.XmlHelper";

const xmlChar* chars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

xmlNodePtr newText(xmlDocPtr doc, std::string_view text) {
    return xmlNewDocTextLen(doc, bytesOf(text), static_cast<int>(text.size()));
}

// The writer on a node that is no element: the general DOM calls, with all their checks.
void createElementsBelowOther(Node node, std::string_view name, const std::vector<StorableElement*>& items,
                              std::string_view prefix) {
    for (Node child = node.firstChild(); child;) {
        Node next = child.nextSibling();
        if (child.nodeType() == NodeType::Element && child.nameIs(name))
            node.removeChild(child);
        child = next;
    }
    const std::string ns = com::equalsNoCase(prefix, "fdt") ? std::string(XmlHelper::kFdtNamespace) : node.namespaceURI();
    Document document = node.ownerDocument();
    for (StorableElement* item : items) {
        if (item == nullptr)
            continue;
        Node element = document.createNode(name, ns);
        try {
            item->StoreElement(element);
        } catch (const std::exception&) {
            continue;
        }
        node.appendChild(element);
    }
}

// Makes the new child elements of one parent, all of one qualified name and namespace. They
// use the declaration the parent has in scope when it binds their prefix to their namespace,
// and declare it themselves otherwise, so no declaration is written twice.
class ElementMaker {
public:
    ElementMaker(xmlNodePtr parent, std::string_view qname, std::string namespaceUri)
        : doc_(parent->doc), namespaceUri_(std::move(namespaceUri)) {
        if (namespaceUri_.empty()) {
            name_ = std::string(qname);
            return;
        }
        auto [prefix, local] = splitQualifiedName(qname);
        name_ = std::move(local);
        prefix_ = std::move(prefix);
        unbindable_ = prefix_ == "xml" && namespaceUri_ == reinterpret_cast<const char*>(XML_XML_NAMESPACE);
        xmlNsPtr found = xmlSearchNs(doc_, parent, prefix_.empty() ? nullptr : chars(prefix_));
        if (found && xmlStrEqual(found->href, chars(namespaceUri_)))
            inScope_ = found;
    }

    xmlNodePtr make() const {
        if (unbindable_)
            com::raise(com::err::InvalidProcedureCall, "xml.Document", "The namespace prefix cannot be bound.");
        xmlNodePtr element = xmlNewDocNode(doc_, nullptr, chars(name_), nullptr);
        if (namespaceUri_.empty())
            return element;
        xmlNsPtr ns = inScope_;
        if (ns == nullptr)
            ns = xmlNewNs(element, chars(namespaceUri_), prefix_.empty() ? nullptr : chars(prefix_));
        xmlSetNs(element, ns);
        return element;
    }

private:
    xmlDocPtr doc_;
    std::string namespaceUri_;
    std::string name_;
    std::string prefix_;
    xmlNsPtr inScope_ = nullptr;
    bool unbindable_ = false;
};

void prettyFormat(DocState& state, xmlNodePtr node, std::string& indent) {
    xmlNodePtr child = node->children;
    if (child == nullptr)
        return;
    const bool isElement = node->type == XML_ELEMENT_NODE;
    const std::string lineBreak = isElement ? "\r\n" + indent : std::string();
    indent.push_back('\t');
    bool hasChildren = false;
    // The sibling is read first: a child may be taken out, and line breaks go in before it.
    for (xmlNodePtr next; child; child = next) {
        next = child->next;
        if (isElement && isBlankText(child)) {
            state.detachChild(child); // line breaks of an earlier formatting
            continue;
        }
        hasChildren = true;
        prettyFormat(state, child, indent);
        if (isElement)
            linkChild(node, newText(node->doc, lineBreak), child);
    }
    indent.pop_back();
    if (isElement && hasChildren) {
        std::string_view closing(lineBreak);
        closing.remove_suffix(indent.empty() ? 0 : 1);
        linkChild(node, newText(node->doc, closing), nullptr);
    }
}

} // namespace

void XmlHelper::SetOrCreateAttribute(Node node, std::string_view name, const com::Variant& value,
                                     std::string_view xdrType) {
    if (!node)
        com::raise(com::err::ObjectNotSet, kSource);
    xmlNodePtr element = node.node_;
    if (element->type != XML_ELEMENT_NODE)
        com::raise(com::err::InvalidProcedureCall, kSource, "Attributes can only be set on elements.");
    const std::string text = toText(value, xdrType);
    xmlAttrPtr existing = element->properties;
    while (existing && !qualifiedNameIs(reinterpret_cast<xmlNodePtr>(existing), name))
        existing = existing->next;
    if (existing && existing->_private != &kSchemaDefault) {
        setAttributeValue(existing, text);
        return;
    }
    // A value that only the schema supplied is replaced, in its place, by an attribute of the
    // document's own; the replaced one stays valid for handles.
    const std::string qname(name);
    xmlAttrPtr created = xmlNewDocProp(element->doc, chars(qname), nullptr);
    setAttributeValue(created, text);
    xmlAttrPtr next = nullptr;
    if (existing) {
        next = existing->next;
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(existing));
        keepPrefixOf(existing);
        node.doc_->trackDetached(reinterpret_cast<xmlNodePtr>(existing));
    }
    linkAttribute(element, created, next);
}

void XmlHelper::SetOrCreateAttributeIfDefined(Node node, std::string_view name, const com::Variant& value,
                                              bool defined, std::string_view xdrType) {
    if (defined)
        SetOrCreateAttribute(std::move(node), name, value, xdrType);
}

void XmlHelper::CreateElements(Node node, std::string_view name, const std::vector<StorableElement*>& items,
                               std::string_view prefix) {
    if (!node)
        com::raise(com::err::ObjectNotSet, kSource);
    xmlNodePtr parent = node.node_;
    if (parent->type != XML_ELEMENT_NODE)
        return createElementsBelowOther(std::move(node), name, items, prefix);
    DocState& state = *node.doc_;
    for (xmlNodePtr child = parent->children, next; child; child = next) {
        next = child->next;
        if (child->type == XML_ELEMENT_NODE && qualifiedNameIs(child, name))
            state.detachChild(child);
    }
    std::string ns = com::equalsNoCase(prefix, "fdt") ? std::string(kFdtNamespace)
                                                       : std::string(parent->ns ? view(parent->ns->href) : "");
    const ElementMaker maker(parent, name, std::move(ns));
    for (StorableElement* item : items) {
        if (item == nullptr)
            continue;
        // Written in its place, so every name it declares is looked up in the final scope.
        xmlNodePtr element = maker.make();
        linkChild(parent, element, nullptr);
        try {
            item->StoreElement(Node(element, node.doc_));
        } catch (const std::exception&) {
            state.detachChild(element); // the item is left out; the next one is written
            continue;
        }
        dropRedundantDeclarations(element);
    }
}

void XmlHelper::PrettyFormatXMLDoc(Node node, std::string indent) {
    if (!node)
        com::raise(com::err::ObjectNotSet, kSource);
    prettyFormat(*node.doc_, node.node_, indent);
}

} // namespace xml
