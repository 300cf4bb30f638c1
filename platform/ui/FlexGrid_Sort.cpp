// FlexGrid: sorting rows, by text, by number or by the page's own comparison.
#include "ui/FlexGrid.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Variant.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace ui {

namespace {

constexpr const char* kFlexGridSortSource = "MSFlexGrid";

// One cell as an order compares it: numbers by value before texts by character code.
struct SortKey {
    bool text = false;
    double number = 0;
    std::string_view chars;

    bool operator<(const SortKey& other) const {
        if (text != other.text)
            return !text;
        return text ? chars < other.chars : number < other.number;
    }
};

SortKey keyOf(int16_t sort, const std::string& text) {
    if (sort == FlexGrid::kSortStringAscending)
        return {true, 0, text};
    if (sort == FlexGrid::kSortNumericAscending)
        return {false, com::Val(text), {}};
    if (!text.empty() && com::IsNumeric(com::Variant(text)))
        return {false, com::CDbl(com::Variant(text)), {}};
    return {true, 0, text};
}

} // namespace

void FlexGrid::setSort(int16_t sort) {
    if (sort == kSortNone)
        return;
    if (sort != kSortGenericAscending && sort != kSortNumericAscending && sort != kSortStringAscending &&
        sort != kSortCustom)
        com::raise(com::err::InvalidPropertyValue, kFlexGridSortSource);
    int32_t first = std::max(std::min(m_row, m_rowSel), m_fixedRows);
    int32_t last = std::max(m_row, m_rowSel);
    if (m_row == m_rowSel) {
        first = m_fixedRows;
        last = rows() - 1;
    }
    if (first >= last)
        return;
    if (sort == kSortCustom)
        sortRowsByCompare(first, last);
    else
        sortSelectedRows(sort, first, last);
}

void FlexGrid::sortSelectedRows(int16_t sort, int32_t first, int32_t last) {
    const auto firstCol = static_cast<size_t>(std::min(m_col, m_colSel));
    const auto lastCol = static_cast<size_t>(std::max(m_col, m_colSel));
    const auto count = static_cast<size_t>(last - first + 1);
    // Each text is read once; the rows move once, in the order found.
    std::vector<std::vector<SortKey>> keys(count);
    for (size_t i = 0; i < count; ++i) {
        const auto& row = m_rows[static_cast<size_t>(first) + i];
        for (size_t col = firstCol; col <= lastCol; ++col)
            keys[i].push_back(keyOf(sort, shownCell(row, col).text));
    }
    std::vector<size_t> order(count);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&keys](size_t a, size_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end());
    });
    std::vector<Row> sorted;
    sorted.reserve(count);
    for (const size_t i : order)
        sorted.push_back(std::move(m_rows[static_cast<size_t>(first) + i]));
    std::ranges::move(sorted, m_rows.begin() + first);
}

void FlexGrid::sortRowsByCompare(int32_t first, int32_t last) {
    // The page reads the rows it is asked about from the grid, so they stand in their places
    // while it answers: each row goes in after the sorted ones before it that are not greater.
    for (int32_t next = first + 1; next <= last; ++next) {
        int32_t low = first;
        int32_t high = next;
        while (low < high) {
            const int32_t mid = low + (high - low) / 2;
            int16_t cmp = 0;
            Compare.raise(next, mid, cmp);
            if (cmp < 0)
                high = mid;
            else
                low = mid + 1;
        }
        if (low < next)
            std::rotate(m_rows.begin() + low, m_rows.begin() + next, m_rows.begin() + next + 1);
    }
}

} // namespace ui
