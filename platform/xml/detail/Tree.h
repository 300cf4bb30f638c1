#pragma once

#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <utility>

// Small operations on the libxml2 tree that the DOM handles, the parser and the writer share.
namespace xml::detail {

inline std::string_view view(const xmlChar* text) {
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The bytes of a text for the libxml2 calls that take a length; never null, so an empty text
// gives an empty (not an absent) content.
inline const xmlChar* bytesOf(std::string_view text) {
    return reinterpret_cast<const xmlChar*>(text.empty() ? "" : text.data());
}

// The prefix of an element or attribute as written (empty for none).
inline std::string_view prefixOf(xmlNodePtr node) {
    const xmlNs* ns = node->type == XML_ATTRIBUTE_NODE ? reinterpret_cast<xmlAttrPtr>(node)->ns : node->ns;
    return ns ? view(ns->prefix) : std::string_view();
}

// True when the element's or attribute's qualified name as written is qname.
bool qualifiedNameIs(xmlNodePtr node, std::string_view qname);
std::string qualifiedName(xmlNodePtr node);

// Whether the text is an XML qualified name (the empty text is none). A node named otherwise
// would be written as text that no parser reads back, so making one raises 5.
bool isQualifiedName(std::string_view qname);
void requireQualifiedName(std::string_view qname);

// "p:local" -> {"p", "local"}; "local" -> {"", "local"}.
std::pair<std::string, std::string> splitQualifiedName(std::string_view qname);

// A text node holding nothing but white space.
bool isBlankText(xmlNodePtr node);

// The value of an attribute node (entity references expanded).
std::string attributeValue(xmlAttrPtr attribute);
// Replaces an attribute's value by the text as it is (no entity parsing).
void setAttributeValue(xmlAttrPtr attribute, std::string_view value);

// Links child (outside any tree) into parent before ref, or at the end when ref is null.
// Adjacent text nodes are not merged, so every handle stays valid.
void linkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref);
// Links an attribute (outside any element) into element before ref, or at the end.
void linkAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr ref);

// Drops from the subtree of top every namespace declaration that its place already has in
// scope with the same URI, pointing its users at the declaration in scope.
void dropRedundantDeclarations(xmlNodePtr top);

// For a subtree just taken out of its tree: every namespace that it uses and that its old
// ancestors declared is declared inside it, so it no longer depends on them.
void keepNamespacesOf(xmlNodePtr top);
// For an attribute just taken off its element: the prefix becomes part of its name, as the
// attribute can carry no declaration of its own.
void keepPrefixOf(xmlAttrPtr attribute);

} // namespace xml::detail
