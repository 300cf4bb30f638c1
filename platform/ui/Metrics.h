#pragma once
// The measures of the one screen the headless controls stand on: 15 twips a pixel, the system
// metrics pages ask for, and text measured in the default font (7 pixels a character and 13 a line
// at 8.25 points, scaled by the font size).

#include <string_view>

namespace ui {

class Metrics {
public:
    static constexpr int kTwipsPerPixel = 15;
    static constexpr int kScrollArrowHeight = 20; // SM_CYVSCROLL
    static constexpr int kSmallIconHeight = 50;   // SM_CYSMICON

    // GetSystemMetrics: the scroll arrow height is 17 pixels, the small icon height 16; any other
    // index answers 0, as the system does for one it does not know.
    static int systemMetric(int index);

    // Twips: the widest line of the text, and its lines' height (an empty text is one line).
    static float textWidth(std::string_view text, double fontSize);
    static float textHeight(std::string_view text, double fontSize);
};

} // namespace ui
