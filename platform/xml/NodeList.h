#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct _xmlNode;

namespace xml {

namespace detail {
struct DocState;
}
class Node;

// A snapshot of nodes in document order (0-based), cheap to pass around. It holds each node as
// a handle does, so an edit of the tree after it was taken leaves every item usable.
class NodeList {
public:
    NodeList() = default;

    long length() const noexcept { return m_snapshot ? static_cast<long>(m_snapshot->nodes.size()) : 0; }
    // Nothing (an empty Node) when the index is outside the list.
    Node item(long index) const;

    class iterator {
    public:
        iterator(const NodeList* list, std::size_t position) : m_list(list), m_position(position) {}
        Node operator*() const;
        iterator& operator++() {
            ++m_position;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_position == other.m_position; }
        bool operator!=(const iterator& other) const { return m_position != other.m_position; }

    private:
        const NodeList* m_list;
        std::size_t m_position;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, static_cast<std::size_t>(length())); }

private:
    friend class Node;
    friend class Document;
    // The nodes, each held from the snapshot's making to its end.
    struct Snapshot {
        Snapshot(std::vector<_xmlNode*> held, std::shared_ptr<detail::DocState> owner);
        ~Snapshot();
        Snapshot(const Snapshot&) = delete;
        Snapshot& operator=(const Snapshot&) = delete;

        std::vector<_xmlNode*> nodes;
        std::shared_ptr<detail::DocState> state;
    };

    NodeList(std::vector<_xmlNode*> nodes, std::shared_ptr<detail::DocState> doc);
    Node at(std::size_t index) const;

    std::shared_ptr<const Snapshot> m_snapshot;
};

} // namespace xml
