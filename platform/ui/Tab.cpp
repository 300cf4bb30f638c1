/*
 * Builds, on first use, the member table that all tabs share, adding ToolTipText to the common
 * members.
 */
#include "ui/Tab.h"

namespace ui {

const com::DispatchTable& Tab::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<Tab> t;
        addCommonMembers(t, "Caption");
        detail::property<&Tab::toolTipText, &Tab::setToolTipText>(t, "ToolTipText");
        return t;
    }();
    return table;
}

} // namespace ui
