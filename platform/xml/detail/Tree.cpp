/*
 * Works directly on libxml2's node structures: compares and splits names, reads and replaces
 * attribute values, links nodes into place and keeps namespace pointers valid when a subtree
 * moves. A node refers to its namespace by pointer to a declaration that some element owns, so
 * taking a subtree out and putting one in each need a repair. keepNamespacesOf and keepPrefixOf
 * make a detached piece independent of its old ancestors, and dropRedundantDeclarations undoes the
 * repetition once the piece has a parent again.
 */
#include "xml/detail/Tree.h"

#include "com/Error.h"

#include <cstring>
#include <string>

namespace xml::detail {

bool qualifiedNameIs(xmlNodePtr node, std::string_view qname) {
    // Compared in place, character by character, so a different name is told apart at its
    // first differing character without measuring either string.
    const char* q = qname.data();
    const char* const end = q + qname.size();
    const xmlNs* ns = node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(node)->ns : node->ns;
    if (ns && ns->prefix && *ns->prefix) {
        // For the prefix "fdt" and the qname "fdt:Value", q passes "fdt" here, then the colon, and
        // the local name is compared with "Value".
        for (const xmlChar* p = ns->prefix; *p; ++p, ++q)
            if (q == end || *q != static_cast<char>(*p))
                return false;
        if (q == end || *q != ':')
            return false;
        ++q;
    }
    // With no prefix the stored name must match the whole qname. That also finds an attribute
    // whose prefix keepPrefixOf moved into its name, such as "p:b".
    const xmlChar* n = node->name;
    if (n == nullptr)
        return q == end;
    for (; q != end; ++q, ++n)
        if (*n == 0 || *q != static_cast<char>(*n))
            return false;
    // The node's name must end here too, or "Item" would match a node named "Items".
    return *n == 0;
}

std::string qualifiedName(xmlNodePtr node) {
    std::string_view prefix = prefixOf(node);
    std::string result;
    if (!prefix.empty()) {
        result.reserve(prefix.size() + 1 + std::strlen(reinterpret_cast<const char*>(node->name)));
        result.append(prefix).push_back(':');
    }
    result.append(view(node->name));
    return result;
}

bool isQualifiedName(std::string_view qname) {
    // The view need not end in a NUL, which libxml2 relies on, so a copy is checked.
    // xmlValidateQName gives 0 for a valid name, and its second argument 0 allows no surrounding
    // spaces.
    const std::string name(qname);
    return xmlValidateQName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) == 0;
}

void requireQualifiedName(std::string_view qname) {
    if (!isQualifiedName(qname))
        com::raise(com::err::InvalidProcedureCall, "xml.Document", "'" + std::string(qname) + "' is not a valid XML name.");
}

std::pair<std::string, std::string> splitQualifiedName(std::string_view qname) {
    // The split is at the first colon, so "a:b:c" gives "a" and "b:c".
    auto colon = qname.find(':');
    if (colon == std::string_view::npos)
        return {std::string(), std::string(qname)};
    return {std::string(qname.substr(0, colon)), std::string(qname.substr(colon + 1))};
}

bool isBlankText(xmlNodePtr node) {
    if (node->type != XML_TEXT_NODE)
        return false;
    // Empty or absent content counts as blank. A CDATA section has another node type and is never
    // blank, even when it holds only spaces.
    for (const xmlChar* c = node->content; c && *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\n')
            return false;
    return true;
}

std::string attributeValue(xmlAttrPtr attribute) {
    xmlNodePtr only = attribute->children;
    if (only == nullptr)
        return {};
    // A single text node is read directly; other shapes go through xmlNodeGetContent, whose result
    // is a new allocation that must be released with xmlFree.
    if (only->next == nullptr && only->type == XML_TEXT_NODE)
        return std::string(view(only->content));
    xmlChar* text = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
    std::string result(view(text));
    xmlFree(text);
    return result;
}

void setAttributeValue(xmlAttrPtr attribute, std::string_view value) {
    // An ID attribute is registered in its document under its value, so it is taken out before the
    // value changes and added again afterwards. The flag is kept because xmlRemoveID clears the
    // attribute's ID type.
    const bool isId = attribute->atype == XML_ATTRIBUTE_ID && attribute->doc;
    if (isId)
        xmlRemoveID(attribute->doc, attribute);
    const int length = static_cast<int>(value.size());
    xmlNodePtr only = attribute->children;
    if (only && only->next == nullptr && only->type == XML_TEXT_NODE) {
        // The usual case: the one text node takes the new value and stays valid for handles.
        xmlNodeSetContentLen(only, bytesOf(value), length);
    } else {
        if (attribute->children)
            xmlFreeNodeList(attribute->children);
        xmlNodePtr text = xmlNewDocTextLen(attribute->doc, bytesOf(value), length);
        text->parent = reinterpret_cast<xmlNodePtr>(attribute);
        attribute->children = attribute->last = text;
    }
    if (isId) {
        const std::string content(value);
        xmlAddID(nullptr, attribute->doc, reinterpret_cast<const xmlChar*>(content.c_str()), attribute);
    }
}

void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
    child->parent = parent;
    if (ref) {
        child->next = ref;
        child->prev = ref->prev;
        // A ref without an earlier sibling was the first child, so the parent's pointer moves to
        // child. ref->prev is overwritten last because the steps before still read it.
        if (ref->prev)
            ref->prev->next = child;
        else
            parent->children = child;
        ref->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last)
            parent->last->next = child;
        else
            parent->children = child;
        parent->last = child;
    }
}

void linkAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr ref) {
    attribute->parent = element;
    if (ref) {
        attribute->next = ref;
        attribute->prev = ref->prev;
        if (ref->prev)
            ref->prev->next = attribute;
        else
            element->properties = attribute;
        ref->prev = attribute;
        return;
    }
    attribute->next = nullptr;
    // An element has no pointer to its last attribute, unlike its children, so the end is found by
    // walking the list.
    xmlAttrPtr last = element->properties;
    while (last && last->next)
        last = last->next;
    attribute->prev = last;
    if (last)
        last->next = attribute;
    else
        element->properties = attribute;
}

namespace {

// Users are matched by the declaration's address, not its URI, and may stand at any depth below
// element.
void remap(xmlNodePtr element, xmlNsPtr from, xmlNsPtr to) {
    if (element->ns == from)
        element->ns = to;
    for (xmlAttrPtr a = element->properties; a; a = a->next)
        if (a->ns == from)
            a->ns = to;
    for (xmlNodePtr c = element->children; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE)
            remap(c, from, to);
}

// use is the address of a node's namespace pointer, so it can be redirected. It stays when the
// declaration is in scope, moves to one in scope with the same prefix and URI, or else to a new
// one on element.
void redeclare(xmlNodePtr element, xmlNsPtr* use) {
    xmlNsPtr ns = *use;
    if (ns == nullptr)
        return;
    xmlNsPtr found = xmlSearchNs(element->doc, element, ns->prefix);
    if (found == ns)
        return;
    if (found && xmlStrEqual(found->href, ns->href)) {
        *use = found;
        return;
    }
    if (xmlNsPtr declared = xmlNewNs(element, ns->href, ns->prefix))
        *use = declared;
}

} // namespace

void keepNamespacesOf(xmlNodePtr top) {
    if (top->type != XML_ELEMENT_NODE)
        return;
    // The element comes before its children, so a declaration made here is found by the search
    // from below and is not repeated there.
    redeclare(top, &top->ns);
    for (xmlAttrPtr a = top->properties; a; a = a->next)
        redeclare(top, &a->ns);
    for (xmlNodePtr c = top->children; c; c = c->next)
        keepNamespacesOf(c);
}

void keepPrefixOf(xmlAttrPtr attribute) {
    if (attribute->ns == nullptr)
        return;
    // The full name must be built while the namespace is still set, as the prefix comes from it.
    // Afterwards "b" in the namespace of "p" is plainly named "p:b".
    const std::string name = qualifiedName(reinterpret_cast<xmlNodePtr>(attribute));
    attribute->ns = nullptr;
    xmlNodeSetName(reinterpret_cast<xmlNodePtr>(attribute), reinterpret_cast<const xmlChar*>(name.c_str()));
}

void dropRedundantDeclarations(xmlNodePtr top) {
    if (top->type != XML_ELEMENT_NODE)
        return;
    xmlNodePtr parent = top->parent;
    if (parent && parent->type == XML_ELEMENT_NODE) {
        // link is the address of the pointer that leads to the current declaration, so the first
        // one is removed in the same way as a later one.
        xmlNsPtr* link = &top->nsDef;
        while (*link) {
            xmlNsPtr declaration = *link;
            // The search starts at the parent; from top it would find the declaration being
            // judged.
            xmlNsPtr inScope = xmlSearchNs(top->doc, parent, declaration->prefix);
            if (inScope && xmlStrEqual(inScope->href, declaration->href)) {
                *link = declaration->next;
                declaration->next = nullptr;
                // Users must be moved to the outer declaration before this one is freed, or they
                // would point at released memory.
                remap(top, declaration, inScope);
                xmlFreeNs(declaration);
            } else {
                link = &declaration->next;
            }
        }
    }
    // Children follow once top's own list is settled, so they are compared with the declarations
    // that remain.
    for (xmlNodePtr c = top->children; c; c = c->next)
        dropRedundantDeclarations(c);
}

} // namespace xml::detail
