/*
 * Keeps m_codes in step with the combo box, one code for each line, so a line's index in the list
 * is also its index in the vector. Fill rebuilds both; Show and ShowAsPlaceholder add or remove
 * lines in both together; ChosenCode turns the selected index back into a code. The list is passed
 * in on each call and not stored, so each call needs the list that Fill was given.
 */
#include "common/CodeList.h"

#include "ui/ComboBox.h"

#include <algorithm>
#include <string>

namespace controls {

namespace {

constexpr const char* kPlaceholder = "-/-";

} // namespace

void CodeList::Fill(ui::ComboBox& list, const PandevTables::TableEntries& table, bool placeholderFirst) {
    list.Clear();
    m_codes.clear();
    m_held.reset();
    m_numberLine.reset();
    if (placeholderFirst) {
        list.AddItem(kPlaceholder);
        m_codes.emplace_back();
    }
    for (const auto& entry : table) {
        if (!entry || entry->Text().empty())
            continue;
        list.AddItem(entry->Text());
        m_codes.emplace_back(entry->ID());
    }
}

void CodeList::Show(ui::ComboBox& list, int32_t code) {
    // A negative code is the data set's mark of a coded byte without a value.
    if (code < 0)
        return ShowAsPlaceholder(list, code);
    m_held.reset();
    if (m_numberLine && m_codes[static_cast<size_t>(*m_numberLine)] == code) {
        list.setListIndex(*m_numberLine);
        return;
    }
    // Without this, numberLine would overwrite m_numberLine and the old number would stay in the
    // list as if it were an entry.
    dropNumberLine(list);
    const auto line = std::find(m_codes.begin(), m_codes.end(), std::optional<int32_t>(code));
    list.setListIndex(line == m_codes.end() ? numberLine(list, code) : static_cast<int32_t>(line - m_codes.begin()));
}

void CodeList::ShowAsPlaceholder(ui::ComboBox& list, int32_t code) {
    dropNumberLine(list);
    const int32_t line = placeholderLine(list);
    m_held = code;
    list.setListIndex(line);
}

int32_t CodeList::numberLine(ui::ComboBox& list, int32_t code) {
    list.AddItem(std::to_string(code));
    m_codes.emplace_back(code);
    m_numberLine = static_cast<int32_t>(m_codes.size()) - 1;
    return *m_numberLine;
}

void CodeList::dropNumberLine(ui::ComboBox& list) {
    if (!m_numberLine)
        return;
    list.RemoveItem(*m_numberLine);
    m_codes.erase(m_codes.begin() + *m_numberLine);
    m_numberLine.reset();
}

// Reuses an existing "-/-" line; one added here stays until the next Fill.
int32_t CodeList::placeholderLine(ui::ComboBox& list) {
    const auto line = std::find(m_codes.begin(), m_codes.end(), std::nullopt);
    if (line != m_codes.end())
        return static_cast<int32_t>(line - m_codes.begin());
    list.AddItem(kPlaceholder);
    m_codes.emplace_back();
    return static_cast<int32_t>(m_codes.size()) - 1;
}

std::optional<int32_t> CodeList::ChosenCode(const ui::ComboBox& list) const {
    const int32_t line = list.listIndex();
    if (line < 0 || static_cast<size_t>(line) >= m_codes.size())
        return std::nullopt;
    // The "-/-" line has no code of its own, so it answers with m_held.
    return m_codes[static_cast<size_t>(line)] ? m_codes[static_cast<size_t>(line)] : m_held;
}

// An empty optional equals no number, so a list without a chosen line counts as different.
bool CodeList::Differs(const ui::ComboBox& list, int32_t code) const { return ChosenCode(list) != code; }

} // namespace controls
