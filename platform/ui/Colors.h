#pragma once
// OLE colours as the controls keep them: an RGB value, or 0x80000000 plus a system colour index,
// which stays symbolic (no theme resolves it), so pages and tests compare the colour they set.

#include <cstdint>

namespace ui {

constexpr int32_t systemColor(int index) { return static_cast<int32_t>(0x80000000u | static_cast<uint32_t>(index)); }

constexpr int32_t kColorWindowBackground = systemColor(5);
constexpr int32_t kColorWindowText = systemColor(8);
constexpr int32_t kColorHighlight = systemColor(13);
constexpr int32_t kColorButtonFace = systemColor(15);
constexpr int32_t kColorGrayText = systemColor(17);
constexpr int32_t kColorButtonText = systemColor(18);

} // namespace ui
