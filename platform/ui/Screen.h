#pragma once
// The screen the pages measure against: 1024 x 768 pixels at 15 twips a pixel.

namespace ui {

class Screen {
public:
    static constexpr int kWidthPixels = 1024;
    static constexpr int kHeightPixels = 768;

    static int TwipsPerPixelX();
    static int TwipsPerPixelY();
    // Twips.
    static float Width();
    static float Height();
};

} // namespace ui
