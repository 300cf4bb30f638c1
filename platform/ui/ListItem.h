#pragma once
// One row of a list view: its own text (the first column) and its sub-items (the columns after
// it). SubItems(i) is the text of ListSubItems(i); setting one beyond the last adds empty
// sub-items up to it.

#include "ui/CollectionItem.h"
#include "ui/ListSubItem.h"

#include <memory>
#include <string>

namespace ui {

class ListItem : public CollectionItem {
public:
    explicit ListItem(std::string text);

    const std::shared_ptr<ListSubItemCollection>& ListSubItems() const { return m_subItems; }
    // Empty for a column without a sub-item yet; an index below 1 raises 380.
    const std::string& subItem(long index) const;
    void setSubItem(long index, std::string text);

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    std::shared_ptr<ListSubItemCollection> m_subItems;
};

} // namespace ui
