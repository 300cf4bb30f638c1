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

// A snapshot of nodes in document order (0-based), cheap to pass around.
class NodeList {
public:
    NodeList() = default;

    long length() const noexcept { return static_cast<long>(nodes_.size()); }
    // Nothing (an empty Node) when the index is outside the list.
    Node item(long index) const;

    class iterator {
    public:
        iterator(const NodeList* list, std::size_t position) : list_(list), position_(position) {}
        Node operator*() const;
        iterator& operator++() {
            ++position_;
            return *this;
        }
        bool operator==(const iterator& other) const { return position_ == other.position_; }
        bool operator!=(const iterator& other) const { return position_ != other.position_; }

    private:
        const NodeList* list_;
        std::size_t position_;
    };
    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, nodes_.size()); }

private:
    friend class Node;
    friend class Document;
    NodeList(std::vector<_xmlNode*> nodes, std::shared_ptr<detail::DocState> doc)
        : nodes_(std::move(nodes)), doc_(std::move(doc)) {}

    std::vector<_xmlNode*> nodes_;
    std::shared_ptr<detail::DocState> doc_;
};

} // namespace xml
