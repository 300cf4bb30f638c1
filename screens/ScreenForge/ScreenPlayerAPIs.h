#pragma once
// The window helpers the designer uses: a sizing border and text widths in the default font.

#include <cstdint>
#include <string_view>

namespace ui {
class Control;
}

namespace ScreenForge::ScreenPlayerAPIs {

// The owner only has to exist.
void SetSizingBorder(ui::Control& control, const ui::Control& owner);
// One line of the scroll bar of the control with that window handle; any other handle does nothing.
void ScrollLineUp(int32_t hWnd);
void ScrollLineDown(int32_t hWnd);
void ScrollLineLeft(int32_t hWnd);
void ScrollLineRight(int32_t hWnd);
// Twips, a whole number; an empty text is 0.
int32_t TextWidthInTwips(std::string_view text);

} // namespace ScreenForge::ScreenPlayerAPIs
