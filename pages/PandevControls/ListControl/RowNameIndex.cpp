/*
 * Finds a row by its name through linear probing: reset sizes the table before a fill, add claims
 * a free slot, and find reads the slot where the shared probe stops.
 */
#include "PandevControls/ListControl/RowNameIndex.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace PandevControls {

void RowNameIndex::reset(int32_t rowCount) {
    const size_t rows = rowCount > 0 ? static_cast<size_t>(rowCount) : 0;
    m_rowCount = rows;
    // The names of the last fill stay where they are: written over, their room serves again.
    if (m_names.size() < rows)
        m_names.resize(rows);
    // A power of two lets slotOf wrap with a mask, and the spare slots end its probe: 5 rows ask
    // for 10 slots and get 16.
    m_slots.assign(std::bit_ceil(std::max<size_t>(2 * rows, 8)), 0);
}

size_t RowNameIndex::slotOf(std::string_view name) const {
    const size_t mask = m_slots.size() - 1;
    size_t slot = std::hash<std::string_view>{}(name) & mask;
    while (m_slots[slot] != 0 && m_names[static_cast<size_t>(m_slots[slot])] != name)
        slot = (slot + 1) & mask;
    return slot;
}

void RowNameIndex::add(int32_t row, std::string_view name) {
    if (row < 1 || static_cast<size_t>(row) >= m_rowCount)
        return;
    const size_t slot = slotOf(name);
    if (m_slots[slot] != 0)
        return;
    m_names[static_cast<size_t>(row)].assign(name);
    m_slots[slot] = row;
}

int32_t RowNameIndex::find(std::string_view name) const {
    if (m_slots.empty())
        return 0;
    return m_slots[slotOf(name)];
}

} // namespace PandevControls
