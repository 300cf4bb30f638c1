#pragma once
// The list of a combo box or a list box: texts with a number each (ItemData), counted from 0, in
// the order added or, when Sorted, in ordinal order of their texts; at most one of them selected
// (ListIndex, -1 for none). Selecting another item raises Click inside the setter; selecting
// none raises nothing. The selection stays on its item when items are added or removed before it.

#include "ui/Control.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class ListControl : public Control {
public:
    // At the position (0 to ListCount; others raise 5), or else at the end, or at its place in
    // order when Sorted. NewIndex tells where it went.
    void AddItem(std::string item, std::optional<int32_t> index = {});
    // Outside the items raises 5.
    void RemoveItem(int32_t index);
    void Clear();

    int32_t listCount() const { return static_cast<int32_t>(m_items.size()); }
    // The empty text beyond the last item; a negative index raises 381.
    const std::string& list(int32_t index) const;
    // Outside the items raises 381.
    void setList(int32_t index, std::string text);
    int32_t itemData(int32_t index) const;
    void setItemData(int32_t index, int32_t data);
    // The position of the item added last; -1 at first and after a removal.
    int32_t newIndex() const { return m_newIndex; }
    // -1 to ListCount - 1; others raise 380.
    int32_t listIndex() const { return m_listIndex; }
    void setListIndex(int32_t index);
    // Setting it sorts the items there are.
    bool sorted() const { return m_sorted; }
    void setSorted(bool sorted);

protected:
    using Control::Control;

    // The selection moved (Click follows when it moved to an item).
    virtual void selectionChanged() {}
    // The selected item's text; empty when none is selected.
    const std::string& selectedText() const;
    // An item a user can choose; others raise 380.
    void checkChoice(int32_t index) const;
    // The first item whose text equals the text without regard to case; -1 when none.
    int32_t findItem(std::string_view text) const;
    // AddItem, RemoveItem, Clear, ListCount, List, ItemData, NewIndex, ListIndex and Sorted by name.
    static const com::DispatchTable& listMembers();

private:
    struct Entry {
        std::string text;
        int32_t data = 0;
    };

    void checkIndex(int32_t index) const;
    void sortItems();

    std::vector<Entry> m_items;
    int32_t m_listIndex = -1;
    int32_t m_newIndex = -1;
    bool m_sorted = false;
};

} // namespace ui
