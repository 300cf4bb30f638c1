#pragma once
// The screen the pages measure against: 1024 x 768 pixels at 15 twips a pixel. It also keeps the
// application-wide mouse pointer a page sets while it waits (the hourglass) and puts back afterwards.

#include <cstdint>

namespace ui {

class Screen {
public:
    static constexpr int kWidthPixels = 1024;
    static constexpr int kHeightPixels = 768;

    static constexpr int16_t kPointerDefault = 0;
    static constexpr int16_t kPointerArrow = 1;
    static constexpr int16_t kPointerHourglass = 11;
    static constexpr int16_t kPointerNoDrop = 12;
    static constexpr int16_t kPointerCustom = 99;

    static int TwipsPerPixelX();
    static int TwipsPerPixelY();
    // Twips.
    static float Width();
    static float Height();

    static int16_t MousePointer();
    static void setMousePointer(int16_t pointer);
    // Back to the default pointer; tests call it between cases.
    static void reset();
};

} // namespace ui
