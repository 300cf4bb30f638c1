/*
 * Writes and reads the attributes and child elements of a libxml2 tree beneath the Node handles.
 * Attribute writes meet in setAttribute, which checks the node and renders the value before it
 * changes the tree. Below an element, new children are made by ElementMaker, linked, and then
 * filled by the item's StoreElement; StoredElementText runs the same steps in a document of its
 * own and returns the text. Nodes taken out of an element go through DocState::detach, which keeps
 * them while a handle holds them. Attribute values are returned as views into the tree where
 * possible, so they last only while it stays unchanged.
 */
#include "xml/XmlHelper.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "xml/Document.h"
#include "xml/TypedValue.h"
#include "xml/detail/DocState.h"
#include "xml/detail/Formatter.h"
#include "xml/detail/Serializer.h"
#include "xml/detail/Tree.h"

#include <algorithm>
#include <array>

namespace xml {

using namespace detail;

namespace {

const char* kXmlHelperSource = "xml.XmlHelper";

// The pointer lasts only as long as text does. A string_view is copied into a std::string before
// it comes here, since libxml2 expects a terminating zero.
const xmlChar* xmlChars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

// The writer on a node that is no element: the general DOM calls, with all their checks.
void createElementsBelowOther(Node node, std::string_view name, const std::vector<StorableElement*>& items,
                              std::string_view prefix) {
    for (Node child = node.firstChild(); child;) {
        // Fetched before the removal, which cuts child off from its siblings.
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
        if (com::trap([&] { item->StoreElement(element); }))
            continue;
        // Appended only once the item has stored itself, so an item that raises leaves nothing
        // below the node.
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
        // Refused at the first element made, so a name nobody uses raises nothing.
        if (!isQualifiedName(qname))
            invalidName_ = std::string(qname);
        // Without a namespace the qualified name is kept whole: "a:b" gives an element named "a:b"
        // with no namespace node.
        if (namespaceUri_.empty()) {
            intern(std::string(qname));
            return;
        }
        auto [prefix, local] = splitQualifiedName(qname);
        intern(std::move(local));
        prefix_ = std::move(prefix);
        // Only noted here and raised by make(), like an invalid name, so a list without items
        // raises nothing.
        unbindable_ = prefix_ == "xml" && namespaceUri_ == reinterpret_cast<const char*>(XML_XML_NAMESPACE);
        // A null prefix asks for the default namespace. The nearest declaration counts only if its
        // URI matches too: with p bound to "u1" in scope and "u2" wanted, inScope_ stays null and
        // each element declares p as "u2" itself.
        xmlNsPtr found = xmlSearchNs(doc_, parent, prefix_.empty() ? nullptr : xmlChars(prefix_));
        if (found && xmlStrEqual(found->href, xmlChars(namespaceUri_)))
            inScope_ = found;
    }

    // Returns an element that belongs to the document but is not linked yet; the caller links it.
    // Both refusals come before the allocation, so nothing is left over when they raise.
    xmlNodePtr make() const {
        if (invalidName_)
            requireQualifiedName(*invalidName_);
        if (unbindable_)
            com::raise(com::err::InvalidProcedureCall, "xml.Document", "The namespace prefix cannot be bound.");
        // xmlNewDocNodeEatName takes the pointer without copying it. That suits a dictionary
        // string, which the dictionary owns and which is not freed with the node; a document
        // without a dictionary gets a copy through xmlNewDocNode.
        xmlNodePtr element = interned_ ? xmlNewDocNodeEatName(doc_, nullptr, const_cast<xmlChar*>(interned_), nullptr)
                                       : xmlNewDocNode(doc_, nullptr, xmlChars(name_), nullptr);
        if (namespaceUri_.empty())
            return element;
        xmlNsPtr ns = inScope_;
        // Declared on the new element itself, so the declaration belongs to that element and goes
        // with it.
        if (ns == nullptr)
            ns = xmlNewNs(element, xmlChars(namespaceUri_), prefix_.empty() ? nullptr : xmlChars(prefix_));
        xmlSetNs(element, ns);
        return element;
    }

private:
    // The name looked up once in the document's dictionary, when it has one.
    void intern(std::string name) {
        name_ = std::move(name);
        if (doc_->dict)
            interned_ = xmlDictLookup(doc_->dict, xmlChars(name_), static_cast<int>(name_.size()));
    }

    xmlDocPtr doc_;
    std::string namespaceUri_;
    std::string name_;
    // Owned by the document's dictionary; null when the document has none, and make() then copies
    // name_.
    const xmlChar* interned_ = nullptr;
    std::string prefix_;
    // Borrowed from the parent or one of its ancestors, which must keep the declaration while
    // elements are being made.
    xmlNsPtr inScope_ = nullptr;
    bool unbindable_ = false;
    std::optional<std::string> invalidName_;
};

} // namespace

void XmlHelper::SetOrCreateAttribute(Node node, std::string_view name, const com::Variant& value,
                                     std::string_view xdrType) {
    // Passed as a lambda so that setAttribute checks the node first: a null node is reported
    // before a value that cannot be converted.
    setAttribute(node, name, [&] { return toText(value, xdrType); });
}

void XmlHelper::SetOrCreateAttribute(const Node& node, std::string_view name, std::string_view text,
                                     std::string_view xdrType) {
    if (writesTextAsIs(xdrType))
        setAttribute(node, name, [&] { return text; });
    else
        setAttribute(node, name, [&] { return toText(com::Variant(std::string(text)), xdrType); });
}

// Finds the attribute by its qualified name and overwrites it when it is the document's own.
// Otherwise it links a new attribute, before the successor of a schema default it replaces, or
// with no successor given when the name was absent.
template <class RenderText>
void XmlHelper::setAttribute(const Node& node, std::string_view name, const RenderText& render) {
    if (!node)
        com::raise(com::err::ObjectNotSet, kXmlHelperSource);
    xmlNodePtr element = node.m_handle.node();
    if (element->type != XML_ELEMENT_NODE)
        com::raise(com::err::InvalidProcedureCall, kXmlHelperSource, "Attributes can only be set on elements.");
    const auto text = render(); // a conversion error leaves the node as it was
    xmlAttrPtr existing = element->properties;
    while (existing && !qualifiedNameIs(reinterpret_cast<xmlNodePtr>(existing), name))
        existing = existing->next;
    if (existing && originOf(existing) != AttributeOrigin::SchemaDefault) {
        setAttributeValue(existing, text);
        return;
    }
    // A value that only the schema supplied is replaced, in its place, by an attribute of the
    // document's own; the replaced one lives on only for handles that hold it.
    const std::string qname(name);
    xmlAttrPtr created = xmlNewDocProp(element->doc, xmlChars(qname), nullptr);
    setAttributeValue(created, text);
    xmlAttrPtr next = nullptr;
    if (existing) {
        // Read before detach, which unlinks the old attribute and frees it at once when no handle
        // holds it.
        next = existing->next;
        node.state()->detach(reinterpret_cast<xmlNodePtr>(existing));
    }
    linkAttribute(element, created, next);
}

void XmlHelper::SetOrCreateAttributeIfDefined(Node node, std::string_view name, const com::Variant& value,
                                              bool defined, std::string_view xdrType) {
    // When defined is false the value is not even rendered, so one that does not fit the type
    // raises nothing.
    if (defined)
        SetOrCreateAttribute(std::move(node), name, value, xdrType);
}

void XmlHelper::CreateElements(Node node, std::string_view name, const std::vector<StorableElement*>& items,
                               std::string_view prefix) {
    if (!node)
        com::raise(com::err::ObjectNotSet, kXmlHelperSource);
    xmlNodePtr parent = node.m_handle.node();
    if (parent->type != XML_ELEMENT_NODE)
        return createElementsBelowOther(std::move(node), name, items, prefix);
    DocState& state = *node.state();
    for (xmlNodePtr child = parent->children, next; child; child = next) {
        // Saved first, because detach may free child.
        next = child->next;
        if (child->type == XML_ELEMENT_NODE && qualifiedNameIs(child, name))
            state.detach(child);
    }
    // The prefix argument selects the namespace only; the prefix written in the tag comes from
    // name. A parent without a namespace gives an empty URI, and the name is then used whole.
    std::string ns = com::equalsNoCase(prefix, "fdt") ? std::string(kFdtNamespace)
                                                       : std::string(parent->ns ? view(parent->ns->href) : "");
    const ElementMaker maker(parent, name, std::move(ns));
    for (StorableElement* item : items) {
        if (item == nullptr)
            continue;
        // Written in its place, so every name it declares is looked up in the final scope.
        xmlNodePtr element = maker.make();
        linkChild(parent, element, nullptr);
        if (com::trap([&] { item->StoreElement(Node(element, node.state())); })) {
            // Whatever the item had already written goes with the element. If the item kept a
            // handle into it, the subtree lives on outside the tree until that handle is released.
            state.detach(element); // the item is left out; the next one is written
            continue;
        }
        dropRedundantDeclarations(element);
    }
}

void XmlHelper::PrettyFormatXMLDoc(Node node, std::string indent) {
    if (!node)
        com::raise(com::err::ObjectNotSet, kXmlHelperSource);
    Formatter(*node.state(), std::move(indent)).format(node.m_handle.node(), 0);
}

namespace {

// A quick look at the first character before the full comparison: most names differ there.
bool named(xmlNodePtr node, std::string_view qname) {
    const xmlNs* ns = node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(node)->ns : node->ns;
    // The first character of the name as written: that of the prefix if there is one, else that of
    // the local name. For qname "dt:type", a plain attribute "name" is dismissed on 'n' against
    // 'd'.
    const xmlChar* first = ns && ns->prefix && *ns->prefix ? ns->prefix : node->name;
    // With no character to compare on one side, the full comparison decides.
    if (first == nullptr || qname.empty())
        return qualifiedNameIs(node, qname);
    return static_cast<char>(*first) == qname.front() && qualifiedNameIs(node, qname);
}

} // namespace

std::string XmlHelper::StoredElementText(std::string_view qname, std::string_view namespaceUri,
                                         const std::vector<std::pair<std::string_view, std::string_view>>& bindings,
                                         std::size_t depth, StorableElement& item) {
    Document document = Document::create();
    // This root exists only to carry the bindings; the text is later written from the element
    // below it.
    Node parent = document.createElement("scope");
    document.setDocumentElement(parent);
    xmlNodePtr scope = parent.m_handle.node();
    for (const auto& [prefix, uri] : bindings) {
        const std::string p(prefix), u(uri);
        // An empty prefix is passed as null, which declares the default namespace.
        xmlNewNs(scope, xmlChars(u), p.empty() ? nullptr : xmlChars(p));
    }
    // Has to follow the bindings, because the constructor looks up the prefix in scope at once.
    const ElementMaker maker(scope, qname, std::string(namespaceUri));
    xmlNodePtr element = maker.make();
    linkChild(scope, element, nullptr);
    const Node node(element, parent.state());
    item.StoreElement(node);
    dropRedundantDeclarations(element);
    // One TAB per level above the element: depth 2 starts from an indent of two TABs, as if the
    // element stood there in the full document.
    Formatter(*node.state(), std::string(depth, '\t')).format(element, depth);
    std::string text;
    Serializer(text).write(element);
    return text;
}

std::optional<std::string_view> XmlHelper::AttributeText(const Node& element, std::string_view qname,
                                                         std::string& scratch) {
    xmlNodePtr node = element.m_handle.node();
    if (node == nullptr)
        com::raise(com::err::ObjectNotSet, "xml.Node");
    if (node->type != XML_ELEMENT_NODE)
        return std::nullopt;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        if (!named(reinterpret_cast<xmlNodePtr>(a), qname))
            continue;
        xmlNodePtr only = a->children;
        // An attribute without children is present with an empty value, which differs from the
        // nullopt of a missing one.
        if (only == nullptr)
            return std::string_view();
        if (only->next == nullptr && only->type == XML_TEXT_NODE)
            return view(only->content);
        // Several child nodes, or one that is no plain text, have to be joined. The view then
        // points into scratch and ends when scratch is next changed.
        scratch = attributeValue(a);
        return std::string_view(scratch);
    }
    return std::nullopt;
}

void XmlHelper::AttributeTexts(const Node& element, const QualifiedNames& names,
                               std::span<std::optional<std::string_view>> texts,
                               std::forward_list<std::string>& scratch) {
    xmlNodePtr node = element.m_handle.node();
    if (node == nullptr)
        com::raise(com::err::ObjectNotSet, "xml.Node");
    if (node->type != XML_ELEMENT_NODE)
        return;
    // Attributes mostly come in the order the names are listed, now and then past one the
    // element leaves out (a node id): the one expected next and the one after it are tried
    // before the hash.
    std::size_t expected = 0;
    for (xmlAttrPtr a = node->properties; a; a = a->next) {
        const char* prefix = a->ns ? reinterpret_cast<const char*>(a->ns->prefix) : nullptr;
        const char* local = reinterpret_cast<const char*>(a->name);
        if (local == nullptr)
            continue;
        // With names a, b, c, d and an element that has a, c, d: a matches at 0, c misses at 1 and
        // matches at 2, d matches at 3, all without the hash.
        const std::size_t number = names.is(expected, prefix, local)       ? expected
                                   : names.is(expected + 1, prefix, local) ? expected + 1
                                                                           : names.find(prefix, local);
        // Passes over names without a slot, and slots already filled. The caller therefore hands
        // in empty slots, since a value left from an earlier element would be kept.
        if (number >= texts.size() || texts[number])
            continue;
        expected = number + 1;
        // Joined values go into a forward_list because its strings stay where they are when more
        // are added, so views stored earlier remain valid.
        xmlNodePtr only = a->children;
        if (only == nullptr)
            texts[number] = std::string_view();
        else if (only->next == nullptr && only->type == XML_TEXT_NODE)
            texts[number] = view(only->content);
        else
            texts[number] = std::string_view(scratch.emplace_front(attributeValue(a)));
    }
}

void XmlHelper::ForEachChild(const Node& element, std::string_view qname, const std::function<void(const Node&)>& read) {
    xmlNodePtr node = element.m_handle.node();
    // A document node or an empty handle takes the general path through selectNodes.
    if (node == nullptr || node->type != XML_ELEMENT_NODE) {
        for (const Node& child : element.selectNodes(qname))
            read(child);
        return;
    }
    for (xmlNodePtr c = node->children, next; c; c = next) {
        // Taken before read runs, so read may remove the child it is given, but has to leave the
        // following sibling in place.
        next = c->next;
        if (c->type == XML_ELEMENT_NODE && named(c, qname))
            read(Node(c, element.state()));
    }
}

} // namespace xml
