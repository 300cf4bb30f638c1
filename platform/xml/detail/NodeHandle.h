#pragma once

#include <memory>

struct _xmlNode;

namespace xml::detail {

struct DocState;

// A counted reference to one node of a document: while it lives, the node and its document
// do too, wherever the node goes (see DocState). The DOM handles are built on it.
class NodeHandle {
public:
    NodeHandle() = default;
    NodeHandle(_xmlNode* node, std::shared_ptr<DocState> state);
    NodeHandle(const NodeHandle& other);
    NodeHandle(NodeHandle&& other) noexcept;
    NodeHandle& operator=(const NodeHandle& other);
    NodeHandle& operator=(NodeHandle&& other) noexcept;
    ~NodeHandle();

    _xmlNode* node() const noexcept { return m_node; }
    const std::shared_ptr<DocState>& state() const noexcept { return m_state; }

private:
    void reset() noexcept;

    _xmlNode* m_node = nullptr;
    std::shared_ptr<DocState> m_state;
};

} // namespace xml::detail
