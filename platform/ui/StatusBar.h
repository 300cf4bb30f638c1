#pragma once
// A status bar: a row of panels (Panels, 1-based), each with its text and width. Align says where
// the bar keeps to in its container; its owner places it there when the container's size changes.

#include "ui/Control.h"
#include "ui/StatusBarPanel.h"

#include <cstdint>
#include <memory>
#include <string>

namespace ui {

class StatusBar : public Control {
public:
    static constexpr int16_t kAlignNone = 0;
    static constexpr int16_t kAlignTop = 1;
    static constexpr int16_t kAlignBottom = 2;

    StatusBar();
    std::string typeName() const override;

    const std::shared_ptr<StatusBarPanelCollection>& Panels() const { return m_panels; }
    // 0 none, 1 top, 2 bottom, 3 left, 4 right; others raise 380.
    int16_t align() const { return m_align; }
    void setAlign(int16_t align);

protected:
    const com::DispatchTable& dispatchTable() const override;
    // One row of the panels: "| text | text | [picture] |".
    void writeTreeRows(std::string& out, std::string_view indent) const override;

private:
    std::shared_ptr<StatusBarPanelCollection> m_panels;
    int16_t m_align = kAlignBottom;
};

} // namespace ui
