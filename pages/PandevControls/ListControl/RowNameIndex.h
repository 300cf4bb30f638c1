#pragma once
// The grid row of each core name on the parameter list page: the rows' names and an open-addressed
// table of row numbers over them, both kept from one fill to the next. A fill of tens of thousands
// of rows writes its names over those of the last fill and its row numbers into one array, where a
// map would make and free a node and a key for every row.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PandevControls {

class RowNameIndex {
public:
    // Empties the index for rows 1 to rowCount - 1.
    void reset(int32_t rowCount);
    // Gives a row its name; a name that an earlier row has keeps that row.
    void add(int32_t row, std::string_view name);
    // The row of a name; 0 when none.
    int32_t find(std::string_view name) const;

private:
    size_t slotOf(std::string_view name) const;

    size_t m_rowCount = 0;
    std::vector<std::string> m_names; // by row; beyond the count, names of a larger fill before
    std::vector<int32_t> m_slots;     // a row, or 0 for a free slot; at most half are taken
};

} // namespace PandevControls
