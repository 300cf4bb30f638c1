#pragma once
// One node of a tree view. Its tree's Nodes owns it; it knows its parent and its place among its
// siblings, so Child, Next and Previous take no search. Key is writable but unique within the tree
// and compared with case (35602 for a key in use); Image is a key of the tree's image list (35601
// for a key the list lacks).

#include "ui/Colors.h"

#include "com/Dispatchable.h"
#include "com/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class NodeCollection;

class Node : public com::Object, public com::Dispatchable {
public:
    explicit Node(std::weak_ptr<NodeCollection> owner) : m_owner(std::move(owner)) {}

    const std::string& key() const { return m_key; }
    void setKey(std::string key);
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& image() const { return m_image; }
    void setImage(std::string image);
    int32_t foreColor() const { return m_foreColor; }
    void setForeColor(int32_t color) { m_foreColor = color; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded) { m_expanded = expanded; }

    // Nothing for a top-level node.
    std::shared_ptr<Node> parent() const { return m_parent.lock(); }
    // The first child; nothing without children.
    std::shared_ptr<Node> child() const { return m_children.empty() ? nullptr : m_children.front(); }
    // The sibling after or before this node; nothing at the end.
    std::shared_ptr<Node> next() const;
    std::shared_ptr<Node> previous() const;
    long children() const { return static_cast<long>(m_children.size()); }
    const std::vector<std::shared_ptr<Node>>& childNodes() const { return m_children; }
    // Expands every ancestor so the node can be seen; false once it left its tree.
    bool EnsureVisible();
    // False once the node (or one of its ancestors) was removed.
    bool inTree() const { return !m_owner.expired() && m_inTree; }

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    friend class NodeCollection;

    const std::vector<std::shared_ptr<Node>>* siblings() const;

    std::weak_ptr<NodeCollection> m_owner;
    std::weak_ptr<Node> m_parent;
    std::vector<std::shared_ptr<Node>> m_children;
    size_t m_position = 0; // among its siblings
    bool m_inTree = false;
    std::string m_key;
    std::string m_text;
    std::string m_tag;
    std::string m_image;
    int32_t m_foreColor = kColorWindowText;
    bool m_expanded = false;
};

} // namespace ui
