/*
 * Works out how wide captions, check boxes and parameter rows have to be, from text widths in the
 * default font and fixed allowances.
 */
#include "ScreenPlayer/StandardVisualizationDefs.h"

#include "ScreenPlayer/ScreenPlayerAPIs.h"

#include <algorithm>

namespace ScreenPlayer::StandardVisualizationDefs {

namespace {

constexpr long kMinCaptionWidth = 1095;
constexpr long kCheckBoxBox = 350;
constexpr long kGap = 180;

} // namespace

long LabelPartWidth() { return 15 * ScreenPlayerAPIs::TextWidthTwips("O"); }

long CaptionWidth(std::string_view text) { return std::max(ScreenPlayerAPIs::TextWidthTwips(text), kMinCaptionWidth); }

long CheckBoxWidth(std::string_view text) { return ScreenPlayerAPIs::TextWidthTwips(text) + kCheckBoxBox; }

// An empty label or comment takes up neither width nor gap. With a value box of 1000, no label and
// a comment 600 wide, the row is 1000 + 600 + 180 = 1780.
float ParameterWidth(std::string_view label, std::string_view comment, float valueWidth) {
    float width = valueWidth;
    if (!label.empty())
        width += static_cast<float>(LabelPartWidth() + kGap);
    if (!comment.empty())
        width += static_cast<float>(ScreenPlayerAPIs::TextWidthTwips(comment) + kGap);
    return width;
}

} // namespace ScreenPlayer::StandardVisualizationDefs
