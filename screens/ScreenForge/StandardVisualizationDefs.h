#pragma once
// What the designer shows of a screen and its parameters: the names of user levels and operating
// modes, the width rules, the looks of a value box, and the command texts "text (number)".

#include <cstdint>
#include <string>
#include <string_view>

namespace ui {
class Node;
class TextBox;
}

namespace ScreenForge::StandardVisualizationDefs {

// Names compare exactly; outside the tables a name is empty and a value 0.
std::string UserLevelName(int32_t level);
int32_t UserLevelFromName(std::string_view name);
std::string OperatingModeName(int32_t mode);
int32_t OperatingModeFromName(std::string_view name);

// Twips: the label column of every parameter, and a whole parameter row.
int32_t StandardLabelWidth();
float ParameterWidth(std::string_view label, std::string_view comment, float valueWidth);
// The longest beginning of the text that fits the label column; the empty text always fits.
std::string FitLabelText(std::string_view text);

void SetTextBoxReadOnly(ui::TextBox& textBox);
void SetTextBoxEditable(ui::TextBox& textBox);
void SetTextBoxInvalid(ui::TextBox& textBox);
// A tree node of what the device lacks is drawn in grey text, others in window text.
void SetNodeGrayed(ui::Node& node);
void SetNodeNormal(ui::Node& node);

// The text up to the first blank; an empty text raises 9.
std::string FirstWord(std::string_view text);
// The number after the first " (" as decimal text ("0" when none is there); no " (" raises 9.
std::string NumberInParentheses(std::string_view text);
// text " (" number ")", an empty number as 0.
std::string TextWithNumber(std::string_view text, std::string_view number);

} // namespace ScreenForge::StandardVisualizationDefs
