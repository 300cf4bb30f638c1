#include "common/EnumTable.h"

namespace models {

EnumTable::EnumTable(std::initializer_list<Entry> entries) : m_entries(entries) {}

int32_t EnumTable::fromText(std::string_view text) const
{
    for (const Entry& e : m_entries) {
        if (e.text == text) {
            return e.value;
        }
    }
    return 0;
}

std::string EnumTable::toText(int32_t value) const
{
    if (value == 0) {
        return {};
    }
    for (const Entry& e : m_entries) {
        if (e.value == value) {
            return std::string(e.text);
        }
    }
    return {};
}

}  // namespace models
