/*
 * Keeps list rows ordered by one column's text. Changing any sort setting re-sorts the rows at
 * once if sorting is on, and is merely remembered if it is off. New rows get their place from
 * positionFor, which uses the same comparison as the full sort, so both agree on the order.
 */
#include "ui/ListItemCollection.h"

#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>

namespace ui {

namespace {

// clang 14 takes a constant read only in a raise for unused.
[[maybe_unused]] constexpr const char* kListItemCollectionSource = "ListItems";

} // namespace

void ListItemCollection::setSorted(bool sorted) {
    m_sorted = sorted;
    sortWhenSorted();
}

void ListItemCollection::setSortKey(int16_t key) {
    if (key < 0)
        com::raise(com::err::InvalidPropertyValue, kListItemCollectionSource);
    m_sortKey = key;
    sortWhenSorted();
}

void ListItemCollection::setSortOrder(int16_t order) {
    if (order != kAscending && order != kDescending)
        com::raise(com::err::InvalidPropertyValue, kListItemCollectionSource);
    m_sortOrder = order;
    sortWhenSorted();
}

void ListItemCollection::sortWhenSorted() {
    if (!m_sorted)
        return;
    std::stable_sort(m_items.begin(), m_items.end(), [this](const auto& a, const auto& b) { return before(*a, *b); });
    // The sort moves rows without touching the positions they carry, so all are numbered afresh
    // from the first.
    renumber(0);
}

size_t ListItemCollection::positionFor(const ListItem& item, size_t requested) const {
    if (!m_sorted)
        return requested;
    // The upper bound places a new row after rows with an equal sort text, as if it had been added
    // last and sorted stably.
    const auto after = std::upper_bound(m_items.begin(), m_items.end(), item,
                                        [this](const ListItem& a, const auto& b) { return before(a, *b); });
    return static_cast<size_t>(after - m_items.begin());
}

const std::string& ListItemCollection::sortText(const ListItem& item) const {
    return m_sortKey == 0 ? item.text() : item.subItem(m_sortKey);
}

// Descending reverses the test instead of negating it, so equal texts are before each other in
// neither direction, as the standard sort and search require.
bool ListItemCollection::before(const ListItem& a, const ListItem& b) const {
    const int order = com::compareNoCase(sortText(a), sortText(b));
    return m_sortOrder == kAscending ? order < 0 : order > 0;
}

} // namespace ui
