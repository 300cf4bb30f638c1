#pragma once
// A row of buttons (Buttons, 1-based). A user's click on an enabled, visible button raises
// ButtonClick with that button.

#include "ui/Control.h"
#include "ui/ToolbarButton.h"

#include <memory>
#include <string>

namespace ui {

class Toolbar : public Control {
public:
    Toolbar();
    std::string typeName() const override;

    const std::shared_ptr<ToolbarButtonCollection>& Buttons() const { return m_buttons; }

    // A user's click on the button at the position: raises ButtonClick when the click reaches the
    // toolbar and the button is enabled and visible; a position outside the buttons raises 35600.
    bool clickButton(long index);

    com::Event<std::shared_ptr<ToolbarButton>> ButtonClick;

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    std::shared_ptr<ToolbarButtonCollection> m_buttons;
};

} // namespace ui
