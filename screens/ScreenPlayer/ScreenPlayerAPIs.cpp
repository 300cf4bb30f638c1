/*
 * Carries out the screen code's window jobs through calls on the controls and the system metrics,
 * keeping no state of its own.
 */
#include "ScreenPlayer/ScreenPlayerAPIs.h"

#include "ui/Control.h"
#include "ui/Metrics.h"

#include <cmath>

namespace ScreenPlayer::ScreenPlayerAPIs {

namespace {

constexpr double kDefaultFontSize = 8.25;

} // namespace

void AddSizingBorder(ui::Control& control, const ui::Control&) { control.setSizingBorder(true); }

void RemoveSizingBorder(ui::Control& control, const ui::Control&) { control.setSizingBorder(false); }

void PlaceBehind(ui::Control& control, const ui::Control& front) { control.placeBehind(front); }

// Without a control nothing happens, and a given front control wins over the other one. In the
// last case the roles turn round: it is the other control that moves.
void PlaceBehindEither(const std::shared_ptr<ui::Control>& control, const std::shared_ptr<ui::Control>& front,
                       const std::shared_ptr<ui::Control>& other) {
    if (!control)
        return;
    if (front)
        control->placeBehind(*front);
    else if (other)
        other->placeBehind(*control);
}

float ScrollBarSize() { return static_cast<float>(ui::Metrics::systemMetric(ui::Metrics::kScrollArrowHeight) * ui::Metrics::kTwipsPerPixel); }

// Rounds to the nearest whole twip, so widths added up from texts start from whole numbers.
long TextWidthTwips(std::string_view text) {
    return std::lround(ui::Metrics::textWidth(text, kDefaultFontSize));
}

} // namespace ScreenPlayer::ScreenPlayerAPIs
