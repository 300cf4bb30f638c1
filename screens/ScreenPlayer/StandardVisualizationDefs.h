#pragma once
// The width rules of the parts of designed controls, in twips.

#include <string_view>

namespace ScreenPlayer::StandardVisualizationDefs {

// 15 letters "O": the label part of a parameter.
long LabelPartWidth();
// The text's width, at least 1095.
long CaptionWidth(std::string_view text);
// The text's width and the box.
long CheckBoxWidth(std::string_view text);
// A whole parameter row: value, label column and comment, 180 between the parts.
float ParameterWidth(std::string_view label, std::string_view comment, float valueWidth);

} // namespace ScreenPlayer::StandardVisualizationDefs
