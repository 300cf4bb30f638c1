/*
 * Keeps a tree's nodes in ordered sibling lists and, for those with a key, in a hash table as
 * well. Add checks its arguments, finds the list and place, inserts and renumbers; Remove and
 * Clear use forget to take whole subtrees out of the books. Three things must stay in step: each
 * node's m_position with its list, m_byKey with the non-empty keys, and m_withoutKey with the
 * number of nodes lacking one. Nodes refer to their parent and owner weakly, so ownership runs
 * downwards.
 */
#include "ui/NodeCollection.h"

#include "ui/Errors.h"
#include "ui/ImageList.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr const char* kNodeCollectionSource = "Nodes";

} // namespace

std::shared_ptr<Node> NodeCollection::Add(const std::shared_ptr<Node>& relative, int16_t relationship,
                                          std::string key, std::string text, std::string image) {
    // All checks run before anything changes, so a raise leaves the tree as it was.
    if (relationship < kFirst || relationship > kChild)
        com::raise(com::err::InvalidPropertyValue, kNodeCollectionSource);
    if (relative && !owns(*relative))
        raiseError(err::ElementNotFound, kNodeCollectionSource);
    if (!key.empty() && m_byKey.contains(key))
        raiseError(err::KeyNotUnique, kNodeCollectionSource);
    checkImage(image);

    // Where it goes: into which sibling list, at which place.
    std::vector<std::shared_ptr<Node>>* nodes = &m_roots;
    std::shared_ptr<Node> parent;
    // Without a relative only kFirst matters; kNext, kPrevious and kChild append just as kLast
    // does.
    size_t position = relationship == kFirst ? 0 : m_roots.size();
    if (relative) {
        if (relationship == kChild) {
            parent = relative;
            nodes = &relative->m_children;
            position = nodes->size();
        } else {
            parent = relative->parent();
            nodes = &siblingsOf(*relative);
            // With B at position 1 of A, B, C, kPrevious gives 1 and pushes B back, while kNext
            // gives 2, between B and C.
            position = relationship == kFirst      ? 0
                       : relationship == kLast     ? nodes->size()
                       : relationship == kPrevious ? relative->m_position
                                                   : relative->m_position + 1;
        }
    }

    // shared_from_this requires that the collection itself is held by a shared_ptr.
    auto node = std::make_shared<Node>(std::static_pointer_cast<NodeCollection>(shared_from_this()));
    node->m_parent = parent;
    node->m_text = std::move(text);
    node->m_image = std::move(image);
    node->m_inTree = true;
    nodes->insert(nodes->begin() + static_cast<std::ptrdiff_t>(position), node);
    // Nodes from the insertion point on have moved by one; those before it keep their positions.
    renumber(*nodes, position);
    node->m_key = std::move(key);
    // Any number of nodes may have an empty key, so they are counted instead of entered in the
    // table.
    if (node->m_key.empty())
        ++m_withoutKey;
    else
        m_byKey.emplace(node->m_key, node);
    return node;
}

std::shared_ptr<Node> NodeCollection::Add(std::string_view relativeKey, int16_t relationship, std::string key,
                                          std::string text, std::string image) {
    // Item raises for an unknown key, and for an empty one too, so this overload never falls back
    // to the top level.
    return Add(Item(relativeKey), relationship, std::move(key), std::move(text), std::move(image));
}

const std::shared_ptr<Node>& NodeCollection::Item(std::string_view key) const {
    const auto it = m_byKey.find(std::string(key));
    if (it == m_byKey.end())
        raiseError(err::ElementNotFound, kNodeCollectionSource);
    return it->second;
}

std::shared_ptr<Node> NodeCollection::find(std::string_view key) const {
    const auto it = m_byKey.find(std::string(key));
    return it == m_byKey.end() ? nullptr : it->second;
}

// Item's reference points into the table entry that forget erases; the other overload therefore
// works on its own copy.
void NodeCollection::Remove(std::string_view key) { Remove(Item(key)); }

void NodeCollection::Remove(const std::shared_ptr<Node>& node) {
    if (!node || !owns(*node))
        raiseError(err::ElementNotFound, kNodeCollectionSource);
    const auto keep = node; // the sibling list holds the last owning reference
    // Must run while the parent links are intact, as it climbs from the selection to see whether
    // the removed node is on the way. Removing a top-level node leaves nothing selected.
    if (const auto selected = m_selected.lock()) {
        for (auto up = selected; up; up = up->parent()) {
            if (up == keep) {
                m_selected = keep->parent();
                break;
            }
        }
    }
    auto& nodes = siblingsOf(*keep);
    nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(keep->m_position));
    renumber(nodes, keep->m_position);
    forget(*keep);
    // Comes last because siblingsOf needs the link. Links inside the removed subtree remain.
    keep->m_parent.reset();
}

void NodeCollection::Clear() {
    // Nodes still held elsewhere must learn that they left the tree, so they are marked while the
    // roots still hold their subtrees.
    for (const auto& node : m_roots)
        forget(*node);
    m_roots.clear();
    m_byKey.clear();
    m_withoutKey = 0;
    m_selected.reset();
}

std::shared_ptr<Node> NodeCollection::selected() const {
    auto node = m_selected.lock();
    return node && owns(*node) ? node : nullptr;
}

void NodeCollection::setSelected(const std::shared_ptr<Node>& node) {
    if (node && !owns(*node))
        com::raise(com::err::InvalidPropertyValue, kNodeCollectionSource, "The node is no node of this tree");
    m_selected = node;
}

// The flag is needed beside the owner, since a removed node still points to its old collection.
bool NodeCollection::owns(const Node& node) const { return node.m_inTree && node.m_owner.lock().get() == this; }

void NodeCollection::checkImage(std::string_view image) const {
    // An empty name means no image and always passes; any other name fails while no image list is
    // set.
    if (!image.empty() && !(m_imageList && m_imageList->contains(image)))
        raiseError(err::ElementNotFound, "Node");
}

void NodeCollection::rekey(Node& node, std::string key) {
    if (!key.empty() && m_byKey.contains(key))
        raiseError(err::KeyNotUnique, "Node");
    std::shared_ptr<Node> self;
    if (node.m_key.empty()) {
        --m_withoutKey;
        // A node without a key has no table entry to take the owning pointer from.
        self = std::static_pointer_cast<Node>(node.shared_from_this());
    } else {
        const auto it = m_byKey.find(node.m_key);
        self = it->second;
        m_byKey.erase(it);
    }
    node.m_key = std::move(key);
    // Going from "a" to an empty key moves the node from the table to the counter, so Count stays
    // the same.
    if (node.m_key.empty())
        ++m_withoutKey;
    else
        m_byKey.emplace(node.m_key, std::move(self));
}

std::vector<std::shared_ptr<Node>>& NodeCollection::siblingsOf(const Node& node) {
    const auto parent = node.m_parent.lock();
    return parent ? parent->m_children : m_roots;
}

// Takes the node and its subtree out of the key table; the nodes stay as they were otherwise.
void NodeCollection::forget(Node& node) {
    // An explicit stack avoids recursion in deep trees. The raw pointers stay valid because the
    // child lists still own the nodes after their table entries go.
    std::vector<Node*> pending{&node};
    while (!pending.empty()) {
        Node* current = pending.back();
        pending.pop_back();
        current->m_inTree = false;
        if (current->m_key.empty())
            --m_withoutKey;
        else
            m_byKey.erase(current->m_key);
        for (const auto& child : current->m_children)
            pending.push_back(child.get());
    }
}

void NodeCollection::renumber(std::vector<std::shared_ptr<Node>>& nodes, size_t from) {
    for (size_t i = from; i < nodes.size(); ++i)
        nodes[i]->m_position = i;
}

} // namespace ui
