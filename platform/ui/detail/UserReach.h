#pragma once
// Where a user's click on a part of a control (a tab, a row, a toolbar button) first goes.

#include "ui/Control.h"
#include "ui/UserInput.h"

namespace ui::detail {

// The click reaches the control, and a control that takes the focus took it (a Validate that
// cancels stops the click), as UserInput::click has it.
inline bool userReaches(Control& control) {
    return control.reachable() && (!control.canTakeFocus() || UserInput::focus(control));
}

} // namespace ui::detail
