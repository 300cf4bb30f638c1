#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace xml::detail {

// Where an attribute's value came from; Set for one a caller wrote (or created).
enum class AttributeOrigin : std::uintptr_t { Set = 0, Parsed = 1, SchemaDefault = 2 };

AttributeOrigin originOf(xmlAttrPtr attribute);
void setOrigin(xmlAttrPtr attribute, AttributeOrigin origin);

// What a Document handle shares with every Node handle of it: the libxml2 document, the
// number of handles on each node, and the subtrees outside the document's tree that handles
// still reach.
//
// A node lives as long as the document holds it in its tree or a handle reaches it: a subtree
// that leaves the tree (taken out by a caller, or replaced by the tree's own edits) is freed at
// once when no handle points into it, else when the last handle into it goes. So a document
// that is edited over and over keeps only what it shows and what its callers hold.
//
// Each node's _private word counts its handles (shifted left by two bits); an attribute keeps
// its origin in the two low bits.
struct DocState {
    explicit DocState(xmlDocPtr document);
    ~DocState();
    DocState(const DocState&) = delete;
    DocState& operator=(const DocState&) = delete;

    // A handle starts or stops pointing at node.
    void hold(xmlNodePtr node) noexcept;
    void release(xmlNodePtr node) noexcept;

    // A node just made outside the tree, before its first handle is made.
    void adopt(xmlNodePtr node);
    // Takes top (a child or an attribute) out of its tree. Freed at once when no handle points
    // into it; else kept, self-contained (the namespaces it uses declared inside it), until the
    // last handle into it goes.
    void detach(xmlNodePtr top);
    // Links child below parent before ref (at the end when ref is null), taking it from where
    // it was, and drops the namespace declarations its new place already has in scope.
    void insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref);
    // Links an attribute that is on no element to element, before ref or at the end.
    void insertAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr ref);

    xmlDocPtr doc;
    std::string parseError;
    bool resolveExternals = false;

private:
    using Outside = std::unordered_map<xmlNodePtr, std::size_t>;

    // The subtree outside the tree that node lies in; none when node is in the document's tree.
    Outside::iterator outsideOf(xmlNodePtr node);
    // Hands the handles into node's subtree over from the subtree it lies in to the one below
    // parent, before node moves there; answers a subtree left without handles (to be freed
    // once node is out of it), or none.
    Outside::iterator moveHandles(xmlNodePtr node, xmlNodePtr parent);
    void freeIfUnreached(Outside::iterator subtree);

    // Root of each subtree outside the tree -> handles that point into it.
    Outside m_outside;
};

} // namespace xml::detail
