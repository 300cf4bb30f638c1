/*
 * Ties DocState's count for a node to handle lifetimes: copying a handle adds a hold, moving one
 * passes the hold on, and destruction returns it through reset().
 */
#include "xml/detail/NodeHandle.h"

#include "xml/detail/DocState.h"

#include <utility>

namespace xml::detail {

NodeHandle::NodeHandle(_xmlNode* node, std::shared_ptr<DocState> state) : m_node(node), m_state(std::move(state)) {
    if (m_node)
        m_state->hold(m_node);
}

NodeHandle::NodeHandle(const NodeHandle& other) : m_node(other.m_node), m_state(other.m_state) {
    if (m_node)
        m_state->hold(m_node);
}

// The count stays unchanged, and other's destructor finds null and releases nothing.
NodeHandle::NodeHandle(NodeHandle&& other) noexcept
    : m_node(std::exchange(other.m_node, nullptr)), m_state(std::move(other.m_state)) {}

NodeHandle& NodeHandle::operator=(const NodeHandle& other) {
    // The new node is held first, so assigning a handle to itself never drops its node.
    if (other.m_node)
        other.m_state->hold(other.m_node);
    reset();
    m_node = other.m_node;
    m_state = other.m_state;
    return *this;
}

NodeHandle& NodeHandle::operator=(NodeHandle&& other) noexcept {
    if (this != &other) {
        // Runs before m_state is replaced, because the old node must be released through its own
        // document's state.
        reset();
        m_node = std::exchange(other.m_node, nullptr);
        m_state = std::move(other.m_state);
    }
    return *this;
}

// The body runs before m_state is destroyed, so the DocState still exists during the release.
NodeHandle::~NodeHandle() { reset(); }

void NodeHandle::reset() noexcept {
    if (m_node)
        m_state->release(std::exchange(m_node, nullptr));
}

} // namespace xml::detail
