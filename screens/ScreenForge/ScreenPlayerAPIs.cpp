/*
 * Thin wrappers that pass sizing borders and text measuring on to the screen player's helpers and
 * turn the four scroll calls into one lookup by window handle. The looked-up control does the
 * scrolling itself, and a handle that finds no control ends the call silently.
 */
#include "ScreenForge/ScreenPlayerAPIs.h"

#include "ScreenPlayer/ScreenPlayerAPIs.h"

#include "ui/Control.h"

namespace ScreenForge::ScreenPlayerAPIs {

namespace {

void scrollLine(int32_t hWnd, ui::Control::LineScroll direction) {
    if (const auto control = ui::Control::fromHandle(hWnd))
        control->scrollLine(direction);
}

} // namespace

void SetSizingBorder(ui::Control& control, const ui::Control& owner) {
    ScreenPlayer::ScreenPlayerAPIs::AddSizingBorder(control, owner);
}

void ScrollLineUp(int32_t hWnd) { scrollLine(hWnd, ui::Control::LineScroll::Up); }

void ScrollLineDown(int32_t hWnd) { scrollLine(hWnd, ui::Control::LineScroll::Down); }

void ScrollLineLeft(int32_t hWnd) { scrollLine(hWnd, ui::Control::LineScroll::Left); }

void ScrollLineRight(int32_t hWnd) { scrollLine(hWnd, ui::Control::LineScroll::Right); }

int32_t TextWidthInTwips(std::string_view text) {
    // The cast cuts off a fraction instead of rounding it.
    return static_cast<int32_t>(ScreenPlayer::ScreenPlayerAPIs::TextWidthTwips(text));
}

} // namespace ScreenForge::ScreenPlayerAPIs
