#pragma once
// A row of tabs (Tabs, 1-based); a new strip carries one tab without a caption. Setting the
// selected tab raises Click, also when it is the selected one already; while no tab was chosen,
// or once the chosen one is removed, the first tab is the selected one.

#include "ui/Control.h"
#include "ui/OleDragSource.h"
#include "ui/OleDropTarget.h"
#include "ui/Tab.h"

#include <algorithm>
#include <memory>
#include <string>

namespace ui {

class TabStrip final : public Control, public OleDropTarget, public OleDragSource {
public:
    TabStrip();
    std::string typeName() const override;

    const std::shared_ptr<TabCollection>& Tabs() const { return m_tabs; }
    // Nothing when the strip has no tabs.
    std::shared_ptr<Tab> selectedItem() const;
    // A tab of this strip; anything else raises 380.
    void setSelectedItem(const std::shared_ptr<Tab>& tab);

    // The area below the row of tabs where the selected tab's content lies, in the container's
    // twips: 30 in from the sides and the bottom, 360 down for the tabs.
    float clientLeft() const { return left() + kClientInset; }
    float clientTop() const { return top() + kTabRowHeight; }
    float clientWidth() const { return std::max(0.0f, width() - 2 * kClientInset); }
    float clientHeight() const { return std::max(0.0f, height() - kTabRowHeight - kClientInset); }

    // A user's click on the tab at the position: the tab is selected (Click) when the click
    // reaches the strip; a position outside the tabs raises 35600.
    bool clickTab(long index);

protected:
    const com::DispatchTable& dispatchTable() const override;
    // The caption of the selected tab.
    void writeTreeValue(std::string& out) const override;

private:
    static constexpr float kClientInset = 30;
    static constexpr float kTabRowHeight = 360;

    std::shared_ptr<TabCollection> m_tabs;
    std::weak_ptr<Tab> m_selected;
};

} // namespace ui
