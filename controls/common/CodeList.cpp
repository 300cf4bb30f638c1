#include "common/CodeList.h"

#include "ui/ComboBox.h"

#include <algorithm>

namespace controls {

namespace {

constexpr const char* kPlaceholder = "-/-";

} // namespace

void CodeList::Fill(ui::ComboBox& list, const PandevTables::TableEntries& table, bool placeholderFirst) {
    list.Clear();
    m_codes.clear();
    m_held.reset();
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
    const auto line = std::find(m_codes.begin(), m_codes.end(), std::optional<int32_t>(code));
    if (line == m_codes.end())
        return ShowAsPlaceholder(list, code);
    m_held.reset();
    list.setListIndex(static_cast<int32_t>(line - m_codes.begin()));
}

void CodeList::ShowAsPlaceholder(ui::ComboBox& list, int32_t code) {
    const int32_t line = placeholderLine(list);
    m_held = code;
    list.setListIndex(line);
}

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
    return m_codes[static_cast<size_t>(line)] ? m_codes[static_cast<size_t>(line)] : m_held;
}

bool CodeList::Differs(const ui::ComboBox& list, int32_t code) const { return ChosenCode(list) != code; }

} // namespace controls
