#pragma once
// A list view's ListItems. While sorted, the rows stand in the order of the sort column's text,
// compared without regard to case, ascending or descending: setting the sort sorts at once and
// each new row goes to its place (an index given to Add is then ignored). A row whose text
// changes later keeps its place until the next sort.

#include "ui/ItemCollection.h"
#include "ui/ListItem.h"

#include <cstdint>

namespace ui {

class ListItemCollection : public ItemCollection<ListItem> {
public:
    static constexpr int16_t kAscending = 0;
    static constexpr int16_t kDescending = 1;

    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);
    // 0 sorts by the rows' own text, i by their sub-item i; a negative key raises 380.
    int16_t sortKey() const { return m_sortKey; }
    void setSortKey(int16_t key);
    // kAscending or kDescending; others raise 380.
    int16_t sortOrder() const { return m_sortOrder; }
    void setSortOrder(int16_t order);

protected:
    size_t positionFor(const ListItem& item, size_t requested) const override;

private:
    void sortWhenSorted();
    const std::string& sortText(const ListItem& item) const;
    bool before(const ListItem& a, const ListItem& b) const;

    bool m_sorted = false;
    int16_t m_sortKey = 0;
    int16_t m_sortOrder = kAscending;
};

} // namespace ui
