/*
 * Keeps libxml2 nodes alive for as long as handles refer to them. Each node counts its own handles
 * in its _private word, and m_outside holds, for the root of a subtree outside the document tree,
 * the sum over that subtree. hold and release change both counts; detach, insert and
 * insertAttribute carry the sums along when nodes move. A subtree outside the tree is freed when
 * its sum falls to zero, while nodes in the tree stay until the document is freed.
 */
#include "xml/detail/DocState.h"

#include "xml/detail/Tree.h"

namespace xml::detail {

namespace {

constexpr std::uintptr_t kOriginBits = 3;
// The word is 4 times the handle count plus the attribute's origin in the low two bits: 2 handles
// and origin 1 give 9, where 9 / 4 is 2 and 9 & 3 is 1.
constexpr std::uintptr_t kOneHandle = 4;

std::uintptr_t wordOf(xmlNodePtr node) { return reinterpret_cast<std::uintptr_t>(node->_private); }
void setWord(xmlNodePtr node, std::uintptr_t word) { node->_private = reinterpret_cast<void*>(word); }
std::size_t handlesOn(xmlNodePtr node) { return wordOf(node) / kOneHandle; }

xmlNodePtr asNode(xmlAttrPtr attribute) { return reinterpret_cast<xmlNodePtr>(attribute); }

// The document node, or the root of the subtree outside the tree that node lies in.
xmlNodePtr topOf(xmlNodePtr node) {
    while (node->parent)
        node = node->parent;
    return node;
}

// Whether node's children are its own (an entity reference's belong to the entity).
bool ownsChildren(xmlNodePtr node) {
    return node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE || node->type == XML_DOCUMENT_FRAG_NODE;
}

// The handles on top and on every node below it, attributes and their text included.
std::size_t handlesIn(xmlNodePtr top) {
    // Walks the subtree in document order through the parent links instead of recursing, so a deep
    // tree needs no deep call stack.
    std::size_t sum = 0;
    for (xmlNodePtr node = top;;) {
        sum += handlesOn(node);
        if (node->type == XML_ELEMENT_NODE) {
            // Attributes are not in the children list, so they and their text are counted here.
            for (xmlAttrPtr a = node->properties; a; a = a->next) {
                sum += handlesOn(asNode(a));
                for (xmlNodePtr text = a->children; text; text = text->next)
                    sum += handlesOn(text);
            }
        }
        if (ownsChildren(node) && node->children) {
            node = node->children;
            continue;
        }
        // Climbs to the nearest node with a next sibling but not above top, so the siblings of top
        // are not counted.
        while (node != top && node->next == nullptr)
            node = node->parent;
        if (node == top)
            return sum;
        node = node->next;
    }
}

// top has to be unlinked already; neither call takes it out of its parent's list.
void freeSubtree(xmlNodePtr top) {
    if (top->type == XML_ATTRIBUTE_NODE)
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(top));
    else
        xmlFreeNode(top);
}

} // namespace

AttributeOrigin originOf(xmlAttrPtr attribute) {
    return static_cast<AttributeOrigin>(wordOf(asNode(attribute)) & kOriginBits);
}

void setOrigin(xmlAttrPtr attribute, AttributeOrigin origin) {
    // The handle count shares the word and must survive the change.
    const std::uintptr_t handles = wordOf(asNode(attribute)) & ~kOriginBits;
    setWord(asNode(attribute), handles | static_cast<std::uintptr_t>(origin));
}

DocState::DocState(xmlDocPtr document) : doc(document) {}

DocState::~DocState() {
    // No handle is left, so only subtrees that never had one remain (made, then a failure).
    for (const auto& [root, handles] : m_outside)
        freeSubtree(root);
    // Freed last, because freeing a node consults its document's dictionary to tell which strings
    // belong to the node.
    xmlFreeDoc(doc);
}

// Returns end() for a node in the document tree, which has no sum to keep.
DocState::Outside::iterator DocState::outsideOf(xmlNodePtr node) {
    xmlNodePtr top = topOf(node);
    return top->type == XML_DOCUMENT_NODE ? m_outside.end() : m_outside.find(top);
}

void DocState::hold(xmlNodePtr node) noexcept {
    setWord(node, wordOf(node) + kOneHandle);
    // With no subtree outside, the climb to the top is saved.
    if (m_outside.empty())
        return;
    if (auto subtree = outsideOf(node); subtree != m_outside.end())
        ++subtree->second;
}

// May free node together with its whole subtree, so the caller must not touch it afterwards.
void DocState::release(xmlNodePtr node) noexcept {
    setWord(node, wordOf(node) - kOneHandle);
    if (m_outside.empty())
        return;
    if (auto subtree = outsideOf(node); subtree != m_outside.end()) {
        --subtree->second;
        freeIfUnreached(subtree);
    }
}

void DocState::freeIfUnreached(Outside::iterator subtree) {
    if (subtree->second != 0)
        return;
    // Read before erase, which invalidates the iterator.
    xmlNodePtr root = subtree->first;
    m_outside.erase(subtree);
    freeSubtree(root);
}

// The sum starts at 0, so a new root is adopted before its first hold; a handle taken earlier
// would be missing from it.
void DocState::adopt(xmlNodePtr node) { m_outside.emplace(node, 0); }

void DocState::detach(xmlNodePtr top) {
    if (top->parent == nullptr)
        return; // already outside the tree
    const std::size_t handles = handlesIn(top);
    // Found while the parent link still exists. If top leaves a subtree that is itself outside
    // with 3 handles, 2 of them in top, the old entry falls to 1 and top starts its own with 2.
    xmlNodePtr oldTop = top->parent && !m_outside.empty() ? topOf(top->parent) : nullptr;
    xmlUnlinkNode(top);
    if (handles == 0) {
        freeSubtree(top);
    } else {
        // Made self-contained while the declarations it used still exist.
        if (top->type == XML_ATTRIBUTE_NODE)
            keepPrefixOf(reinterpret_cast<xmlAttrPtr>(top));
        else
            keepNamespacesOf(top);
        m_outside.emplace(top, handles);
    }
    if (oldTop == nullptr)
        return;
    if (auto from = m_outside.find(oldTop); from != m_outside.end()) {
        from->second -= handles;
        freeIfUnreached(from);
    }
}

// Runs before the relinking, as both roots are found through the parent links. Returns the entry
// that lost handles, for the caller to free once node has left it, or end() when there is none to
// check.
DocState::Outside::iterator DocState::moveHandles(xmlNodePtr node, xmlNodePtr parent) {
    if (m_outside.empty())
        return m_outside.end();
    xmlNodePtr from = topOf(node);
    xmlNodePtr to = topOf(parent);
    if (from == to)
        return m_outside.end();
    auto source = m_outside.find(from);
    auto target = m_outside.find(to);
    if (from == node && source != m_outside.end()) {
        // A root outside the tree: its count goes along whole.
        if (target != m_outside.end())
            target->second += source->second;
        m_outside.erase(source);
        return m_outside.end();
    }
    if (source == m_outside.end() && target == m_outside.end())
        return m_outside.end();
    // node is only part of its old tree, so its handles are counted one by one. A target in the
    // document tree needs no entry; the counts on the nodes are enough.
    const std::size_t handles = handlesIn(node);
    if (target != m_outside.end())
        target->second += handles;
    if (source == m_outside.end())
        return source;
    source->second -= handles;
    return source;
}

void DocState::insert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr ref) {
    const auto left = moveHandles(child, parent);
    if (child->parent || child->prev || child->next) {
        xmlUnlinkNode(child);
        // The declarations its names use may sit above the old place, so they are secured before
        // the child is linked elsewhere.
        keepNamespacesOf(child);
    }
    linkChild(parent, child, ref);
    if (child->type == XML_ELEMENT_NODE)
        dropRedundantDeclarations(child);
    // Checked only now: before the move, freeing the old subtree would have taken child with it.
    if (left != m_outside.end())
        freeIfUnreached(left);
}

void DocState::insertAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr ref) {
    const auto left = moveHandles(asNode(attribute), element);
    linkAttribute(element, attribute, ref);
    if (left != m_outside.end())
        freeIfUnreached(left);
}

} // namespace xml::detail
