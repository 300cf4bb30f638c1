#pragma once
// Iteration by position over the items of a collection that may lose items on the way: a removal
// ends the walk at the new count instead of leaving the iterator dangling.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace ui::detail {

template <class T>
class PositionIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    PositionIterator(const std::vector<T>& items, size_t position) : m_items(&items), m_position(position) {}
    static PositionIterator end(const std::vector<T>& items) { return PositionIterator(items, SIZE_MAX); }

    T operator*() const { return (*m_items)[m_position]; }
    PositionIterator& operator++() {
        ++m_position;
        return *this;
    }
    bool operator==(const PositionIterator& other) const {
        return done() == other.done() && (done() || m_position == other.m_position);
    }

private:
    bool done() const { return m_position >= m_items->size(); }

    const std::vector<T>* m_items;
    size_t m_position;
};

} // namespace ui::detail
