/*
 * Lists the members of a sub-item that scripts can reach by name, in one table built on first use
 * and shared by all sub-items.
 */
#include "ui/ListSubItem.h"

namespace ui {

const com::DispatchTable& ListSubItem::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<ListSubItem> t;
        addCommonMembers(t, "Text");
        detail::property<&ListSubItem::toolTipText, &ListSubItem::setToolTipText>(t, "ToolTipText");
        detail::property<&ListSubItem::foreColor, &ListSubItem::setForeColor>(t, "ForeColor");
        return t;
    }();
    return table;
}

} // namespace ui
