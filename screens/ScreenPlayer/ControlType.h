#pragma once

#include <cstdint>

namespace ScreenPlayer {

// The kind of a designed control; any other value creates nothing.
enum ControlType : int32_t {
    None = 0,
    aButtonControl = 1,
    aSliderControl = 2,
    aTextBoxControl = 3, // a parameter: label, value box, comment
    aPictureBoxControl = 4,
    aFrameControl = 5,
    aCheckBoxControl = 6,
    aTabStripControl = 7,
    aLabelControl = 8,
};

} // namespace ScreenPlayer
