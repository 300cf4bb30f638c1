/*
 * Translates between stored numbers and the names shown for them, fits label texts to their
 * column, sets the looks of value boxes and tree nodes, and builds and takes apart command texts.
 * The two name tables are read in both directions by one pair of templates, so a name and its
 * number cannot drift apart. Widths come from the screen player's own rules, which keeps the
 * designer's measures equal to the player's. No state is kept between calls.
 */
#include "ScreenForge/StandardVisualizationDefs.h"

#include "ScreenForge/ScreenPlayerAPIs.h"

#include "ScreenPlayer/StandardVisualizationDefs.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "ui/Colors.h"
#include "ui/Node.h"
#include "ui/TextBox.h"

#include <array>

namespace ScreenForge::StandardVisualizationDefs {
namespace {

// A name's position plus one is its number, so inserting or reordering entries changes what
// existing numbers mean.
constexpr std::array<const char*, 4> kUserLevels{"Observer", "Operator", "Maintenance", "Planning Engineer"};
constexpr std::array<const char*, 3> kOperatingModes{"offline", "online", "off-/online"};
constexpr int32_t kColorHighlightText = ui::systemColor(14);
constexpr const char* kInvalid = "INVALID";

template <std::size_t N>
std::string nameOf(const std::array<const char*, N>& names, int32_t value) {
    // Numbers run from 1 to N: for the four user levels 4 gives "Planning Engineer", while 0 and 5
    // give the empty text.
    if (value < 1 || value > static_cast<int32_t>(N))
        return {};
    return names[static_cast<std::size_t>(value - 1)];
}

template <std::size_t N>
int32_t valueOf(const std::array<const char*, N>& names, std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == names[i])
            return static_cast<int32_t>(i + 1);
    // 0 is free to mean "no such name" because the first entry counts as 1.
    return 0;
}

// Changes colours and text alone; whether the user can type into the box is not touched here. The
// previous text is replaced, so a caller that wants a value shown has to set it afterwards.
void setLook(ui::TextBox& textBox, int32_t foreColor, int32_t backColor, std::string text) {
    textBox.setForeColor(foreColor);
    textBox.setBackColor(backColor);
    textBox.setText(std::move(text));
}

} // namespace

std::string UserLevelName(int32_t level) { return nameOf(kUserLevels, level); }
int32_t UserLevelFromName(std::string_view name) { return valueOf(kUserLevels, name); }
std::string OperatingModeName(int32_t mode) { return nameOf(kOperatingModes, mode); }
int32_t OperatingModeFromName(std::string_view name) { return valueOf(kOperatingModes, name); }

int32_t StandardLabelWidth() { return static_cast<int32_t>(ScreenPlayer::StandardVisualizationDefs::LabelPartWidth()); }

float ParameterWidth(std::string_view label, std::string_view comment, float valueWidth) {
    return ScreenPlayer::StandardVisualizationDefs::ParameterWidth(label, comment, valueWidth);
}

std::string FitLabelText(std::string_view text) {
    const auto width = StandardLabelWidth();
    // Drops one char at a time from the end and measures again. A text exactly as wide as the
    // column stays whole, as the test is for greater.
    while (!text.empty() && ScreenPlayerAPIs::TextWidthInTwips(text) > width)
        text.remove_suffix(1);
    return std::string(text);
}

void SetTextBoxReadOnly(ui::TextBox& textBox) { setLook(textBox, ui::kColorWindowText, ui::kColorButtonFace, {}); }
void SetTextBoxEditable(ui::TextBox& textBox) {
    setLook(textBox, ui::kColorWindowText, ui::kColorWindowBackground, {});
}
void SetTextBoxInvalid(ui::TextBox& textBox) { setLook(textBox, kColorHighlightText, ui::kColorHighlight, kInvalid); }

void SetNodeGrayed(ui::Node& node) { node.setForeColor(ui::kColorGrayText); }

void SetNodeNormal(ui::Node& node) { node.setForeColor(ui::kColorWindowText); }

std::string FirstWord(std::string_view text) {
    if (text.empty())
        com::raise(com::err::SubscriptOutOfRange, "FirstWord");
    // Without a blank find gives npos and substr takes the whole text; a leading blank gives an
    // empty word.
    return std::string(text.substr(0, text.find(' ')));
}

std::string NumberInParentheses(std::string_view text) {
    const auto separator = text.find(" (");
    if (separator == std::string_view::npos)
        com::raise(com::err::SubscriptOutOfRange, "NumberInParentheses");
    // Val reads the leading number and stops at the first character that cannot belong to it: "a
    // (12) (3)" leaves "12) (3)" and gives "12".
    return com::CStr(com::Variant(com::Val(text.substr(separator + 2))));
}

std::string TextWithNumber(std::string_view text, std::string_view number) {
    std::string result(text);
    result += " (";
    result += number.empty() ? std::string_view("0") : number;
    result += ')';
    return result;
}

} // namespace ScreenForge::StandardVisualizationDefs
