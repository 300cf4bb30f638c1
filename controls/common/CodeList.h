#pragma once
// A combo box list of a code table's texts and the code behind each of its lines. A code the
// device gave that the table has no text for is shown as its number, on a line of its own that
// stands for that code and for no entry of the table; a value never read is shown on the "-/-"
// line, holding the data set's code. A list left alone gives back the code it was shown, never
// the first entry nor the first matching text, so nothing is written unless the user picks.

#include "PandevTables/TableEntry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ComboBox;
}

namespace controls {

class CodeList {
public:
    // The list's lines: "-/-" first when asked for, then each entry with a text, in table order.
    void Fill(ui::ComboBox& list, const PandevTables::TableEntries& table, bool placeholderFirst);
    // Selects the code's line; a code without one is shown as its number on a line of its own
    // (added at the end, and gone again once another code is shown). A negative code, the mark of
    // a coded byte without a value, is held by "-/-".
    void Show(ui::ComboBox& list, int32_t code);
    // Selects "-/-", holding the code: a value the list is not to offer as a table entry.
    void ShowAsPlaceholder(ui::ComboBox& list, int32_t code);
    // The code of the chosen line: the held code on the "-/-" line; nothing without a chosen line
    // or on a "-/-" line that holds no code.
    std::optional<int32_t> ChosenCode(const ui::ComboBox& list) const;
    // Whether the chosen line stands for another code than the one given.
    bool Differs(const ui::ComboBox& list, int32_t code) const;

private:
    int32_t placeholderLine(ui::ComboBox& list);
    // A new line of its own for a code without text, its text the number; its index.
    int32_t numberLine(ui::ComboBox& list, int32_t code);
    void dropNumberLine(ui::ComboBox& list);

    // The code of each line; none for "-/-".
    std::vector<std::optional<int32_t>> m_codes;
    std::optional<int32_t> m_held;
    // The line showing a code without text; none while no such code is shown.
    std::optional<int32_t> m_numberLine;
};

} // namespace controls
