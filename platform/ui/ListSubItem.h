#pragma once
// One cell right of a list item's own text in report view: its text, colour and tool tip.

#include "ui/Colors.h"
#include "ui/CollectionItem.h"
#include "ui/ItemCollection.h"

#include <cstdint>
#include <string>

namespace ui {

class ListSubItem : public CollectionItem {
public:
    explicit ListSubItem(std::string text) : CollectionItem(std::move(text)) {}

    // An OLE colour (ui/Colors.h).
    int32_t foreColor() const { return m_foreColor; }
    void setForeColor(int32_t color) { m_foreColor = color; }

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    int32_t m_foreColor = kColorWindowText;
};

using ListSubItemCollection = ItemCollection<ListSubItem>;

} // namespace ui
