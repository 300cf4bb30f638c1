/*
 * Builds and edits a libxml2 document through shared handles. The create methods check that there
 * is a document, make a node that belongs to it but hangs nowhere in its tree, and register it
 * through adopted(); insertBefore, appendChild or setDocumentElement then puts it in place. Work
 * on the tree goes through the document node, seen as an ordinary Node. Serializer turns the tree
 * into the text that save writes.
 */
#include "xml/Document.h"

#include "com/Error.h"
#include "os/Files.h"
#include "xml/detail/DocState.h"
#include "xml/detail/Serializer.h"
#include "xml/detail/Tree.h"


namespace xml {

using namespace detail;

namespace {

const char* kDocumentSource = "xml.Document";

// The result points into the string, which must outlive the call that uses it. Callers therefore
// first copy their string_views, which need not end in NUL, into named strings.
const xmlChar* chars(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

} // namespace

Document Document::create() {
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (doc == nullptr)
        com::raise(com::err::InvalidProcedureCall, kDocumentSource, "Out of memory.");
    doc->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    // Names (and the writer's line breaks) are kept once in a dictionary, as in a parsed document.
    doc->dict = xmlDictCreate();
    return Document(std::make_shared<DocState>(doc));
}

// m_state is used unchecked here, because each create method has been through checked() first.
Node Document::adopted(xmlNodePtr node) const {
    if (node == nullptr)
        com::raise(com::err::InvalidProcedureCall, kDocumentSource, "Out of memory.");
    m_state->adopt(node);
    return Node(node, m_state);
}

DocState& Document::checked() const {
    if (m_state == nullptr)
        com::raise(com::err::ObjectNotSet, kDocumentSource);
    return *m_state;
}

Node Document::node() const { return Node(reinterpret_cast<xmlNodePtr>(checked().doc), m_state); }

Node Document::documentElement() const {
    // Comments and processing instructions may stand before the element, so taking the first child
    // would not do.
    for (xmlNodePtr c = checked().doc->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            return Node(c, m_state);
    return Node();
}

void Document::setDocumentElement(const Node& element) {
    checked();
    if (!element || element.nodeType() != NodeType::Element)
        com::raise(com::err::InvalidProcedureCall, kDocumentSource, "The document element must be an element.");
    Node old = documentElement();
    // Going on would remove the very node that is to be inserted.
    if (old == element)
        return;
    Node self = node();
    // The old element goes first: a document holds one element only.
    if (old) {
        // Read before the removal, which cuts old's link to its sibling. Inserting before it keeps
        // the new element in the old one's place among the nodes around it.
        Node next = old.nextSibling();
        self.removeChild(old);
        self.insertBefore(element, next);
    } else {
        self.appendChild(element);
    }
}

Node Document::createElement(std::string_view qname) {
    DocState& state = checked();
    requireQualifiedName(qname);
    std::string name(qname);
    return adopted(xmlNewDocNode(state.doc, nullptr, chars(name), nullptr));
}

Node Document::createNode(std::string_view qname, std::string_view namespaceUri) {
    if (namespaceUri.empty())
        return createElement(qname);
    DocState& state = checked();
    requireQualifiedName(qname);
    auto [prefix, local] = splitQualifiedName(qname);
    std::string uri(namespaceUri);
    // Registered before the namespace is bound, so a refused binding does not leave the node
    // unknown to the document state.
    Node element = adopted(xmlNewDocNode(state.doc, nullptr, chars(local), nullptr));
    xmlNodePtr node = element.m_handle.node();
    xmlNsPtr ns = xmlNewNs(node, chars(uri), prefix.empty() ? nullptr : chars(prefix));
    if (ns == nullptr)
        com::raise(com::err::InvalidProcedureCall, kDocumentSource, "The namespace prefix cannot be bound.");
    // xmlNewNs only hangs the declaration on the element; this puts the element itself in that
    // namespace.
    xmlSetNs(node, ns);
    return element;
}

Node Document::createProcessingInstruction(std::string_view target, std::string_view data) {
    DocState& state = checked();
    std::string name(target), content(data);
    return adopted(xmlNewDocPI(state.doc, chars(name), content.empty() ? nullptr : chars(content)));
}

Node Document::createAttribute(std::string_view qname) {
    DocState& state = checked();
    requireQualifiedName(qname);
    std::string name(qname);
    return adopted(reinterpret_cast<xmlNodePtr>(xmlNewDocProp(state.doc, chars(name), nullptr)));
}

Node Document::createTextNode(std::string_view text) {
    DocState& state = checked();
    // The length is passed along, so the view needs no NUL at its end and no copy is made first.
    return adopted(
        xmlNewDocTextLen(state.doc, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size())));
}

Node Document::selectSingleNode(std::string_view qname) const { return node().selectSingleNode(qname); }

Node Document::firstChild() const { return node().firstChild(); }

NodeList Document::childNodes() const { return node().childNodes(); }

Node Document::insertBefore(const Node& newChild, const Node& ref) { return node().insertBefore(newChild, ref); }

Node Document::appendChild(const Node& newChild) { return node().appendChild(newChild); }

std::string Document::xml() const {
    std::string out;
    Serializer(out).write(reinterpret_cast<xmlNodePtr>(checked().doc));
    return out;
}

// The text is complete before the file is touched, so an empty handle raises without changing the
// file.
void Document::save(const std::filesystem::path& file) const { saveText(file, xml()); }

void Document::saveText(const std::filesystem::path& file, std::string_view text) {
    // Whole or not at all; the failure names the file and the system's cause.
    os::writeFile(file, text);
}

bool Document::resolveExternals() const { return checked().resolveExternals; }

void Document::setResolveExternals(bool on) { checked().resolveExternals = on; }

} // namespace xml
