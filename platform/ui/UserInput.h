#pragma once
// What a user does to the controls of a page; tests drive pages with it now, a visual front
// later. An action reaches a control only when it and every container up to the page are
// enabled and visible; each answers whether it did. Moving the focus validates first: a
// Validate that cancels stops the action.

#include <cstdint>
#include <string_view>

namespace ui {

class Control;

class UserInput {
public:
    static constexpr int16_t kLeftButton = 1;
    static constexpr int16_t kCtrlV = 22;

    // The focus first (for a control that takes it), then MouseDown and MouseUp (left button,
    // at 0, 0) and the click itself: Click, a check box's or option button's new Value.
    static bool click(Control& control);
    // The focus, then each character to the control that has the focus: KeyPress with its ANSI
    // code (the handler may change it or drop it with 0), then what the control does with the key.
    static bool type(Control& control, std::string_view text);
    // Ctrl+V with the text on the clipboard: the focus, KeyPress 22, then the text replaces
    // the selection as far as the control takes it.
    static bool paste(Control& control, std::string_view text);
    // A key that types nothing (an arrow, F1): the focus, KeyDown and KeyUp with its key code.
    static bool key(Control& control, int16_t keyCode, int16_t shift = 0);
    // Tabbing or clicking into a control that takes the focus.
    static bool focus(Control& control);

    static bool mouseDown(Control& control, int16_t button, int16_t shift, float x, float y);
    static bool mouseMove(Control& control, int16_t button, int16_t shift, float x, float y);
    static bool mouseUp(Control& control, int16_t button, int16_t shift, float x, float y);
};

} // namespace ui
