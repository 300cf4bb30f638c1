#pragma once
// A tree view's Nodes: the top-level nodes in order, every node by its key (case-sensitive,
// hashed), and the selected node. Add places a node at the top level or relative to another
// node; Remove takes a node with its whole subtree, and a selection inside it goes to the removed
// node's parent. A key no node has raises 35601, a key in use 35602.

#include "ui/Node.h"

#include "com/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

class ImageList;

class NodeCollection : public com::Object {
public:
    static constexpr int16_t kFirst = 0;
    static constexpr int16_t kLast = 1;
    static constexpr int16_t kNext = 2;
    static constexpr int16_t kPrevious = 3;
    static constexpr int16_t kChild = 4;

    long Count() const { return static_cast<long>(m_byKey.size() + m_withoutKey); }
    // A new node: without relative at the top level (kFirst: before the others, else after them);
    // with one as its first or last sibling, next to it, or (kChild) as its last child. Another
    // relationship raises 380, a relative of another tree 35601.
    std::shared_ptr<Node> Add(const std::shared_ptr<Node>& relative, int16_t relationship, std::string key,
                              std::string text, std::string image = {});
    // Add at the top level.
    std::shared_ptr<Node> Add(std::nullptr_t, int16_t relationship, std::string key, std::string text,
                              std::string image = {}) {
        return Add(std::shared_ptr<Node>(), relationship, std::move(key), std::move(text), std::move(image));
    }
    // Add relative to the node of that key.
    std::shared_ptr<Node> Add(std::string_view relativeKey, int16_t relationship, std::string key,
                              std::string text, std::string image = {});
    const std::shared_ptr<Node>& Item(std::string_view key) const;
    // Nothing when no node has the key.
    std::shared_ptr<Node> find(std::string_view key) const;
    void Remove(std::string_view key);
    void Remove(const std::shared_ptr<Node>& node);
    void Clear();

    const std::vector<std::shared_ptr<Node>>& roots() const { return m_roots; }
    std::shared_ptr<Node> selected() const;
    // A node of this tree, or nothing; another tree's node raises 380.
    void setSelected(const std::shared_ptr<Node>& node);
    const std::shared_ptr<ImageList>& imageList() const { return m_imageList; }
    void setImageList(std::shared_ptr<ImageList> images) { m_imageList = std::move(images); }
    // Whether the node stands in this tree now.
    bool holds(const Node& node) const { return owns(node); }

private:
    friend class Node;

    bool owns(const Node& node) const;
    void checkImage(std::string_view image) const;
    void rekey(Node& node, std::string key);
    std::vector<std::shared_ptr<Node>>& siblingsOf(const Node& node);
    void forget(Node& node);
    static void renumber(std::vector<std::shared_ptr<Node>>& nodes, size_t from);

    std::vector<std::shared_ptr<Node>> m_roots;
    std::unordered_map<std::string, std::shared_ptr<Node>> m_byKey;
    size_t m_withoutKey = 0;
    std::weak_ptr<Node> m_selected;
    std::shared_ptr<ImageList> m_imageList;
};

} // namespace ui
