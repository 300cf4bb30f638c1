// FlexGrid: widths, heights, the rows shown and where a cell or a point lies.
#include "ui/FlexGrid.h"

#include "com/Error.h"

#include <algorithm>

namespace ui {

namespace {

void checkSize(int32_t size) {
    // -1 stands for the default.
    if (size < -1)
        com::raise(com::err::InvalidPropertyValue, "MSFlexGrid");
}

} // namespace

int32_t FlexGrid::colWidth(int32_t col) const {
    // A negative stored width means the default; 0 is a real width and leaves the column no room.
    const int32_t width = columnRecord(col).width;
    return width < 0 ? kDefaultColWidth : width;
}

void FlexGrid::setColWidth(int32_t col, int32_t width) {
    auto& column = columnRecord(col);
    checkSize(width);
    column.width = width;
}

// The minimum applies after the default is resolved, so it lifts a stored 0 too: with a minimum of
// 300 such a row is 300 high, with a minimum of 0 it takes no room.
int32_t FlexGrid::rowHeight(int32_t row) const {
    const int32_t height = rowRecord(row).height;
    return std::max(height < 0 ? kDefaultRowHeight : height, m_rowHeightMin);
}

void FlexGrid::setRowHeight(int32_t row, int32_t height) {
    auto& record = rowRecord(row);
    checkSize(height);
    record.height = height;
}

void FlexGrid::setRowHeightMin(int32_t height) {
    // There is no default to fall back on here, so -1 is refused, unlike in setRowHeight.
    if (height < 0)
        com::raise(com::err::InvalidPropertyValue, "MSFlexGrid");
    m_rowHeightMin = height;
}

// The end row is not counted, and an empty or reversed range gives 0.
int32_t FlexGrid::heightOfRows(int32_t first, int32_t end) const {
    int32_t height = 0;
    for (int32_t row = first; row < end; ++row)
        height += rowHeight(row);
    return height;
}

// Walks up from the last row while the rows from there to the end still fit below the fixed ones.
// With ten rows of 240, one of them fixed, and a height of 1200, the room is 960 and four rows
// fit, so the answer is 6. The last row is the answer even when it is too tall to fit.
int32_t FlexGrid::maxTopRow() const {
    if (rows() <= m_fixedRows)
        return m_fixedRows;
    const auto room = static_cast<int32_t>(height()) - heightOfRows(0, m_fixedRows);
    int32_t top = rows() - 1;
    for (int32_t used = rowHeight(top); top - 1 >= m_fixedRows && used + rowHeight(top - 1) <= room; --top)
        used += rowHeight(top - 1);
    return top;
}

// Clamped again on each read, because row counts and heights may have changed since m_topRow was
// stored. The bounds are in order, as std::clamp needs, since maxTopRow never answers less than
// m_fixedRows.
int32_t FlexGrid::topRow() const { return std::clamp(m_topRow, m_fixedRows, maxTopRow()); }

void FlexGrid::setTopRow(int32_t row) {
    checkRow(row);
    m_topRow = std::clamp(row, m_fixedRows, maxTopRow());
}

int32_t FlexGrid::cellLeft() const {
    int32_t left = 0;
    for (int32_t col = 0; col < m_col; ++col)
        left += colWidth(col);
    return left;
}

int32_t FlexGrid::cellTop() const {
    if (m_row < m_fixedRows)
        return heightOfRows(0, m_row);
    // A row scrolled away above the top row lies above the fixed rows.
    const int32_t top = topRow();
    const int32_t fixed = heightOfRows(0, m_fixedRows);
    // With rows of 240, one fixed row and top row 5, row 7 lies at 240 + 480 = 720 and row 3 at
    // 240 - 480 = -240.
    return m_row >= top ? fixed + heightOfRows(top, m_row) : fixed - heightOfRows(m_row, top);
}

// Skips the rows between the fixed ones and the top row, as cellTop does. The strict comparison
// gives a point on a border to the next row, so a row of height 0 is never hit.
int32_t FlexGrid::rowAt(float y) const {
    if (y < 0)
        return -1;
    float bottom = 0;
    for (int32_t row = 0; row < m_fixedRows; ++row) {
        bottom += static_cast<float>(rowHeight(row));
        if (y < bottom)
            return row;
    }
    for (int32_t row = topRow(); row < rows(); ++row) {
        bottom += static_cast<float>(rowHeight(row));
        if (y < bottom)
            return row;
    }
    return -1;
}

// Columns add up from 0 with no scrolled offset, matching cellLeft; a point right of the last
// column gives -1.
int32_t FlexGrid::colAt(float x) const {
    if (x < 0)
        return -1;
    float right = 0;
    for (int32_t col = 0; col < cols(); ++col) {
        right += static_cast<float>(colWidth(col));
        if (x < right)
            return col;
    }
    return -1;
}

bool FlexGrid::isScrollableCell(int32_t row, int32_t col) const {
    // A miss from rowAt or colAt arrives as -1 and is refused here, so the mouse handlers need no
    // test of their own.
    return row >= m_fixedRows && col >= m_fixedCols && row >= 0 && col >= 0;
}

} // namespace ui
