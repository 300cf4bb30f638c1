#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace models {

// The text <-> value pair of one enumeration held as text by an element class.
// Texts compare exactly (case included); a text outside the table reads as 0 and a value
// outside the table (0 included) gives the empty text.
class EnumTable {
public:
    struct Entry {
        int32_t value;
        std::string_view text;
    };

    EnumTable(std::initializer_list<Entry> entries);

    int32_t fromText(std::string_view text) const;
    std::string toText(int32_t value) const;

private:
    std::vector<Entry> m_entries;
};

}  // namespace models
