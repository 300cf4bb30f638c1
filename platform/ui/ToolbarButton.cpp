/*
 * Builds, on first use, the member table that all toolbar buttons share. Enabled and Visible are
 * plain flags here; Toolbar::clickButton reads them at each click.
 */
#include "ui/ToolbarButton.h"

namespace ui {

const com::DispatchTable& ToolbarButton::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<ToolbarButton> t;
        addCommonMembers(t, "Caption");
        detail::property<&ToolbarButton::toolTipText, &ToolbarButton::setToolTipText>(t, "ToolTipText");
        detail::property<&ToolbarButton::enabled, &ToolbarButton::setEnabled>(t, "Enabled");
        detail::property<&ToolbarButton::visible, &ToolbarButton::setVisible>(t, "Visible");
        return t;
    }();
    return table;
}

} // namespace ui
