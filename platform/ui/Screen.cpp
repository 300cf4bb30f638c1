/*
 * Answers the fixed screen's size in twips and keeps one mouse pointer value in a function-local
 * static, shared by the getter, the setter and reset.
 */
#include "ui/Screen.h"

#include "ui/Metrics.h"

namespace ui {

namespace {

int16_t& pointer() {
    static int16_t value = Screen::kPointerDefault;
    return value;
}

} // namespace

int Screen::TwipsPerPixelX() { return Metrics::kTwipsPerPixel; }
int Screen::TwipsPerPixelY() { return Metrics::kTwipsPerPixel; }
// 1024 * 15 gives 15360 twips across, 768 * 15 gives 11520 down.
float Screen::Width() { return kWidthPixels * Metrics::kTwipsPerPixel; }
float Screen::Height() { return kHeightPixels * Metrics::kTwipsPerPixel; }

int16_t Screen::MousePointer() { return pointer(); }
void Screen::setMousePointer(int16_t value) { pointer() = value; }
void Screen::reset() { pointer() = kPointerDefault; }

} // namespace ui
