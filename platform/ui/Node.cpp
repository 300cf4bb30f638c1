/*
 * Implements the parts of a tree node that depend on its collection or its neighbours. Key and
 * image changes go through the owner, which checks them, while sibling steps index the list the
 * node stands in by its stored position. That position is right only as long as the collection
 * renumbers the list after each change.
 */
#include "ui/Node.h"

#include "ui/NodeCollection.h"
#include "ui/detail/Members.h"

namespace ui {

void Node::setKey(std::string key) {
    // Without this return, rekey would find the node's own key in the table and raise it as a
    // duplicate.
    if (key == m_key)
        return;
    // In the tree the owner's key table must change together with m_key; a removed node has no
    // entry there.
    if (const auto owner = m_owner.lock(); owner && m_inTree)
        owner->rekey(*this, std::move(key));
    else
        m_key = std::move(key);
}

void Node::setImage(std::string image) {
    // The check comes first, so a raise leaves the old image in place.
    if (const auto owner = m_owner.lock())
        owner->checkImage(image);
    m_image = std::move(image);
}

const std::vector<std::shared_ptr<Node>>* Node::siblings() const {
    if (!m_inTree)
        return nullptr;
    if (const auto parent = m_parent.lock())
        return &parent->m_children;
    const auto owner = m_owner.lock();
    return owner ? &owner->m_roots : nullptr;
}

std::shared_ptr<Node> Node::next() const {
    const auto* nodes = siblings();
    return nodes && m_position + 1 < nodes->size() ? (*nodes)[m_position + 1] : nullptr;
}

std::shared_ptr<Node> Node::previous() const {
    const auto* nodes = siblings();
    return nodes && m_position > 0 ? (*nodes)[m_position - 1] : nullptr;
}

bool Node::EnsureVisible() {
    if (!inTree())
        return false;
    // Only the ancestors are expanded; the node's own state stays as it was.
    for (auto up = parent(); up; up = up->parent())
        up->m_expanded = true;
    return true;
}

const com::DispatchTable& Node::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<Node> t;
        detail::property<&Node::key, &Node::setKey>(t, "Key");
        detail::property<&Node::text, &Node::setText>(t, "Text");
        detail::property<&Node::tag, &Node::setTag>(t, "Tag");
        detail::property<&Node::image, &Node::setImage>(t, "Image");
        detail::property<&Node::foreColor, &Node::setForeColor>(t, "ForeColor");
        detail::property<&Node::expanded, &Node::setExpanded>(t, "Expanded");
        detail::readOnly<&Node::parent>(t, "Parent");
        detail::readOnly<&Node::child>(t, "Child");
        detail::readOnly<&Node::next>(t, "Next");
        detail::readOnly<&Node::children>(t, "Children");
        return t;
    }();
    return table;
}

} // namespace ui
