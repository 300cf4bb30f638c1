#pragma once
// The window helpers of the screen runtime on the headless controls: the sizing border, the
// z-order, the scroll-bar size and text widths in the default font.

#include <memory>
#include <string_view>

namespace ui {
class Control;
}

namespace ScreenPlayer::ScreenPlayerAPIs {

// The reference control only has to exist (it has no effect).
void AddSizingBorder(ui::Control& control, const ui::Control& reference);
void RemoveSizingBorder(ui::Control& control, const ui::Control& reference);
void PlaceBehind(ui::Control& control, const ui::Control& front);
// With a front control: PlaceBehind; else the other control goes directly behind the control.
void PlaceBehindEither(const std::shared_ptr<ui::Control>& control, const std::shared_ptr<ui::Control>& front,
                       const std::shared_ptr<ui::Control>& other);
// Twips: the system's scroll-bar size.
float ScrollBarSize();
// Twips, a whole number: the text in the default font (8.25 points).
long TextWidthTwips(std::string_view text);

} // namespace ScreenPlayer::ScreenPlayerAPIs
