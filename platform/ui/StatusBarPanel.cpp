/*
 * Refuses negative panel widths and builds, on first use, the member table that all panels share.
 */
#include "ui/StatusBarPanel.h"

#include "com/Error.h"

namespace ui {

void StatusBarPanel::setWidth(float width) {
    // Tested before the store, so a refused width leaves the old one in place; 0 is accepted.
    if (width < 0)
        com::raise(com::err::InvalidPropertyValue, "Panel");
    m_width = width;
}

const com::DispatchTable& StatusBarPanel::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<StatusBarPanel> t;
        addCommonMembers(t, "Text");
        detail::property<&StatusBarPanel::toolTipText, &StatusBarPanel::setToolTipText>(t, "ToolTipText");
        detail::property<&StatusBarPanel::width, &StatusBarPanel::setWidth>(t, "Width");
        detail::property<&StatusBarPanel::picture, &StatusBarPanel::setPicture>(t, "Picture");
        return t;
    }();
    return table;
}

} // namespace ui
