/*
 * Stores the grid as rows of cells beside a list of column records, and checks row and column
 * indexes before using them. Changes of the current cell go through moveTo, which raises the
 * events and collapses the selection, also when a smaller grid or more fixed rows push the cell
 * elsewhere. Clear does not touch the cells: it raises a count that is compared with a stamp in
 * each row, so reads give an empty cell and the first write empties the row. The dispatch table at
 * the end offers many of these methods by name.
 */
#include "ui/FlexGrid.h"

#include "ui/Colors.h"
#include "ui/Picture.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <algorithm>
#include <utility>

namespace ui {

namespace {

constexpr const char* kFlexGridSource = "MSFlexGrid";
constexpr Control::Traits kFlexGridTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

// Setters call it before they store anything, so a refused value leaves the property as it was.
void checkValue(bool valid) {
    if (!valid)
        com::raise(com::err::InvalidPropertyValue, kFlexGridSource);
}

// The alignment constants run from 0 to 9 without gaps, so testing both ends is enough.
bool isAlignment(int16_t alignment) {
    return alignment >= FlexGrid::kAlignLeftTop && alignment <= FlexGrid::kAlignGeneral;
}

} // namespace

FlexGrid::FlexGrid() : Control(kFlexGridTraits) {
    // The columns come first because newRow gives a row as many cells as there are columns; the
    // default current cell (1, 1) needs two of each.
    m_columns.resize(2);
    m_rows.assign(2, newRow());
}

std::string FlexGrid::typeName() const { return "MSFlexGrid"; }

void FlexGrid::checkRow(int32_t row) const {
    if (row < 0 || row >= rows())
        com::raise(kInvalidRowValue, kFlexGridSource, "Invalid Row value");
}

void FlexGrid::checkCol(int32_t col) const {
    if (col < 0 || col >= cols())
        com::raise(kInvalidColValue, kFlexGridSource, "Invalid Col value");
}

// The reference points into m_rows, so adding or removing rows can leave it dangling.
const FlexGrid::Row& FlexGrid::rowRecord(int32_t row) const {
    checkRow(row);
    return m_rows[static_cast<size_t>(row)];
}

// Shares the check with the const overload; casting const away is allowed because this overload
// only runs on a grid that is not const.
FlexGrid::Row& FlexGrid::rowRecord(int32_t row) { return const_cast<Row&>(std::as_const(*this).rowRecord(row)); }

const FlexGrid::Column& FlexGrid::columnRecord(int32_t col) const {
    checkCol(col);
    return m_columns[static_cast<size_t>(col)];
}

FlexGrid::Column& FlexGrid::columnRecord(int32_t col) {
    return const_cast<Column&>(std::as_const(*this).columnRecord(col));
}

const FlexGrid::Cell FlexGrid::kEmptyCell{};

// A const read cannot empty the row, so a cleared one answers with the shared empty cell. The
// column is not checked here; cellAt does that first.
const FlexGrid::Cell& FlexGrid::shownCell(const Row& row, size_t col) const {
    return cleared(row) ? kEmptyCell : row.cells[col];
}

void FlexGrid::emptyCells(Row& row) {
    for (auto& cell : row.cells)
        cell = Cell{};
    // Marks the row as up to date. Without it the row would still count as cleared, and the next
    // write would wipe the cell just written.
    row.clears = m_clears;
}

const FlexGrid::Cell& FlexGrid::cellAt(int32_t row, int32_t col) const {
    // The column is tested before the row, so when both are out of range the error is 30010.
    checkCol(col);
    return shownCell(rowRecord(row), static_cast<size_t>(col));
}

FlexGrid::Cell& FlexGrid::cellAt(int32_t row, int32_t col) {
    checkCol(col);
    auto& record = rowRecord(row);
    // The stamp covers the whole row, so all its cells must be emptied before one is written.
    // After a Clear, writing only column 2 would otherwise bring back the old text of the other
    // columns.
    if (cleared(record)) [[unlikely]]
        emptyCells(record);
    return record.cells[static_cast<size_t>(col)];
}

void FlexGrid::setRows(int32_t rows) {
    checkValue(rows >= 1);
    m_rows.resize(static_cast<size_t>(rows), newRow());
    m_fixedRows = std::min(m_fixedRows, rows);
    // The selection end is clamped even when the current cell stays. Going from 5 rows to 3 with
    // row 4 current ends at row 2, the last one, with the selection collapsed there.
    m_rowSel = std::min(m_rowSel, rows - 1);
    if (m_row >= rows)
        moveTo(rows - 1, m_col);
}

void FlexGrid::setCols(int32_t cols) {
    checkValue(cols >= 1);
    m_columns.resize(static_cast<size_t>(cols));
    // Every row must hold one cell for each column, since cells are indexed after a check against
    // the column count alone. A row not yet emptied after a Clear keeps its old stamp and goes on
    // reading as empty.
    for (auto& row : m_rows)
        row.cells.resize(static_cast<size_t>(cols));
    m_fixedCols = std::min(m_fixedCols, cols);
    m_colSel = std::min(m_colSel, cols - 1);
    if (m_col >= cols)
        moveTo(m_row, cols - 1);
}

void FlexGrid::setFixedRows(int32_t rows) {
    checkValue(rows >= 0 && rows <= this->rows());
    m_fixedRows = rows;
    // With 5 rows, fixing 2 moves a current row 1 to row 2. Fixing all 5 leaves no free row to
    // move to, so the cell stays.
    if (m_row < rows && rows < this->rows())
        moveTo(rows, m_col);
}

void FlexGrid::setFixedCols(int32_t cols) {
    checkValue(cols >= 0 && cols <= this->cols());
    m_fixedCols = cols;
    if (m_col < cols && cols < this->cols())
        moveTo(m_row, cols);
}

void FlexGrid::moveTo(int32_t row, int32_t col) {
    // Decided before anything changes: LeaveCell must run while Row and Col still name the old
    // cell, and EnterCell once all four fields are set. Moving to the same cell raises neither
    // event but still collapses the selection. Callers pass indexes that lie in the grid.
    const bool moved = row != m_row || col != m_col;
    if (moved)
        LeaveCell.raise();
    m_row = row;
    m_col = col;
    m_rowSel = row;
    m_colSel = col;
    if (moved)
        EnterCell.raise();
}

void FlexGrid::setRow(int32_t row) {
    checkRow(row);
    moveTo(row, m_col);
}

void FlexGrid::setCol(int32_t col) {
    checkCol(col);
    moveTo(m_row, col);
}

// Moves only the far end of the selection; the current cell stays and no event is raised.
void FlexGrid::setRowSel(int32_t row) {
    checkRow(row);
    m_rowSel = row;
}

void FlexGrid::setColSel(int32_t col) {
    checkCol(col);
    m_colSel = col;
}

// Returns a reference into the cell, or into the shared empty cell for a cleared row; copy the
// text before changing the grid.
const std::string& FlexGrid::textMatrix(int32_t row, int32_t col) const { return cellAt(row, col).text; }

void FlexGrid::setTextMatrix(int32_t row, int32_t col, std::string text) { cellAt(row, col).text = std::move(text); }

void FlexGrid::setCellAlignment(int16_t alignment) {
    checkValue(isAlignment(alignment));
    cell().alignment = alignment;
}

void FlexGrid::setCellPictureAlignment(int16_t alignment) {
    checkValue(isAlignment(alignment));
    cell().pictureAlignment = alignment;
}

void FlexGrid::setCellAlignmentAt(int32_t row, int32_t col, int16_t alignment) {
    checkValue(isAlignment(alignment));
    cellAt(row, col).alignment = alignment;
}

void FlexGrid::setCellPictureAt(int32_t row, int32_t col, std::shared_ptr<Picture> picture, int16_t alignment) {
    checkValue(isAlignment(alignment));
    // Both the alignment and the indexes are checked before the first write, so an error leaves
    // the picture and its alignment as they were.
    auto& shown = cellAt(row, col);
    shown.pictureAlignment = alignment;
    shown.picture = std::move(picture);
}

int16_t FlexGrid::colAlignment(int32_t col) const { return columnRecord(col).alignment; }

void FlexGrid::setColAlignment(int32_t col, int16_t alignment) {
    // The column is looked up first, so a bad column raises 30010 even if the alignment is bad
    // too.
    auto& column = columnRecord(col);
    checkValue(isAlignment(alignment));
    column.alignment = alignment;
}

void FlexGrid::setMergeCells(int16_t merge) {
    checkValue(merge >= kMergeNever && merge <= kMergeRestrictAll);
    m_mergeCells = merge;
}

bool FlexGrid::mergeRow(int32_t row) const { return rowRecord(row).merge; }
void FlexGrid::setMergeRow(int32_t row, bool merge) { rowRecord(row).merge = merge; }
bool FlexGrid::mergeCol(int32_t col) const { return columnRecord(col).merge; }
void FlexGrid::setMergeCol(int32_t col, bool merge) { columnRecord(col).merge = merge; }

void FlexGrid::setHighLight(int16_t highLight) {
    checkValue(highLight >= 0 && highLight <= 2);
    m_highLight = highLight;
}

void FlexGrid::setFocusRect(int16_t focusRect) {
    checkValue(focusRect >= 0 && focusRect <= 2);
    m_focusRect = focusRect;
}

void FlexGrid::setMousePointer(int16_t pointer) {
    // The toolkit's pointers 0 to 15 and 99, a custom one.
    checkValue((pointer >= 0 && pointer <= 15) || pointer == 99);
    m_mousePointer = pointer;
}

void FlexGrid::setOleDropMode(int16_t mode) {
    checkValue(mode == kOleDropNone || mode == kOleDropManual);
    m_oleDropMode = mode;
}

// Takes the same time for any number of rows: each existing stamp now differs from the count. The
// row's data, height and merge flag are not covered by the stamp and keep their values.
void FlexGrid::Clear() { ++m_clears; }

void FlexGrid::AddItem(std::string_view item, std::optional<int32_t> index) {
    const int32_t at = index.value_or(rows());
    // An index equal to the row count is valid and appends.
    if (at < 0 || at > rows())
        com::raise(kInvalidRowValue, kFlexGridSource, "Invalid Row value");
    // newRow stamps the row with the current count; the texts below are written straight into its
    // cells and would read as empty under an older stamp.
    Row added = newRow();
    size_t col = 0;
    for (size_t begin = 0; col < added.cells.size(); ++col) {
        const size_t tab = item.find('\t', begin);
        // With three columns, "a" and "b" split by a tab fill the first two and leave the third
        // empty; with one column, "b" is dropped. After a trailing tab, begin equals the length,
        // which substr accepts and returns as an empty piece.
        added.cells[col].text = item.substr(begin, tab == std::string_view::npos ? tab : tab - begin);
        if (tab == std::string_view::npos)
            break;
        begin = tab + 1;
    }
    m_rows.insert(m_rows.begin() + at, std::move(added));
}

void FlexGrid::RemoveItem(int32_t index) {
    if (index < m_fixedRows || index >= rows())
        com::raise(kInvalidRowValue, kFlexGridSource, "Invalid Row value");
    // Tested after the index, so a fixed row gives 30009. With 2 rows and 1 fixed, removing row 1
    // gets here and raises 30015.
    if (rows() - m_fixedRows <= 1)
        com::raise(kCannotRemoveLastRow, kFlexGridSource, "Cannot remove last non-fixed row");
    m_rows.erase(m_rows.begin() + index);
    m_rowSel = std::min(m_rowSel, rows() - 1);
    // Removing a row while the last of 5 is current moves the cell to row 3. A row below the fixed
    // ones is always left, so this cannot land on a heading.
    if (m_row >= rows())
        moveTo(rows() - 1, m_col);
}

int32_t FlexGrid::rowData(int32_t row) const { return rowRecord(row).data; }
void FlexGrid::setRowData(int32_t row, int32_t data) { rowRecord(row).data = data; }

const com::DispatchTable& FlexGrid::dispatchTable() const {
    // Each property pairs a getter with a setter under its name; those added by readOnly have a
    // getter alone.
    return detail::classTable<FlexGrid>(kFlexGridTraits.members, [](auto& t) {
        detail::property<&FlexGrid::rows, &FlexGrid::setRows>(t, "Rows");
        detail::property<&FlexGrid::cols, &FlexGrid::setCols>(t, "Cols");
        detail::property<&FlexGrid::fixedRows, &FlexGrid::setFixedRows>(t, "FixedRows");
        detail::property<&FlexGrid::fixedCols, &FlexGrid::setFixedCols>(t, "FixedCols");
        detail::property<&FlexGrid::row, &FlexGrid::setRow>(t, "Row");
        detail::property<&FlexGrid::col, &FlexGrid::setCol>(t, "Col");
        detail::property<&FlexGrid::rowSel, &FlexGrid::setRowSel>(t, "RowSel");
        detail::property<&FlexGrid::colSel, &FlexGrid::setColSel>(t, "ColSel");
        detail::property<&FlexGrid::text, &FlexGrid::setText>(t, "Text");
        detail::property<&FlexGrid::topRow, &FlexGrid::setTopRow>(t, "TopRow");
        detail::property<&FlexGrid::rowHeightMin, &FlexGrid::setRowHeightMin>(t, "RowHeightMin");
        detail::property<&FlexGrid::cellAlignment, &FlexGrid::setCellAlignment>(t, "CellAlignment");
        detail::property<&FlexGrid::cellFontUnderline, &FlexGrid::setCellFontUnderline>(t, "CellFontUnderline");
        detail::property<&FlexGrid::cellForeColor, &FlexGrid::setCellForeColor>(t, "CellForeColor");
        detail::property<&FlexGrid::cellBackColor, &FlexGrid::setCellBackColor>(t, "CellBackColor");
        detail::property<&FlexGrid::cellPicture, &FlexGrid::setCellPicture>(t, "CellPicture");
        detail::property<&FlexGrid::cellPictureAlignment, &FlexGrid::setCellPictureAlignment>(t,
                                                                                              "CellPictureAlignment");
        detail::readOnly<&FlexGrid::cellLeft>(t, "CellLeft");
        detail::readOnly<&FlexGrid::cellTop>(t, "CellTop");
        detail::readOnly<&FlexGrid::cellWidth>(t, "CellWidth");
        detail::readOnly<&FlexGrid::cellHeight>(t, "CellHeight");
        detail::readOnly<&FlexGrid::mouseRow>(t, "MouseRow");
        detail::readOnly<&FlexGrid::mouseCol>(t, "MouseCol");
        detail::property<&FlexGrid::mergeCells, &FlexGrid::setMergeCells>(t, "MergeCells");
        detail::property<&FlexGrid::redraw, &FlexGrid::setRedraw>(t, "Redraw");
        detail::property<&FlexGrid::highLight, &FlexGrid::setHighLight>(t, "HighLight");
        detail::property<&FlexGrid::focusRect, &FlexGrid::setFocusRect>(t, "FocusRect");
        detail::property<&FlexGrid::backColorBkg, &FlexGrid::setBackColorBkg>(t, "BackColorBkg");
        detail::property<&FlexGrid::scrollTrack, &FlexGrid::setScrollTrack>(t, "ScrollTrack");
        detail::property<&FlexGrid::mousePointer, &FlexGrid::setMousePointer>(t, "MousePointer");
        detail::property<&FlexGrid::oleDropMode, &FlexGrid::setOleDropMode>(t, "OLEDropMode");
        // Indexed properties are read by name as methods; pages write them through C++.
        t.method("TextMatrix", [](FlexGrid& g, std::vector<com::Variant>& args) {
            // The two numbers are the fewest and the most arguments taken.
            com::DispatchTable::checkArgs(args, 2, 2);
            return com::Variant(g.textMatrix(com::CLng(args[0]), com::CLng(args[1])));
        });
        t.method("RowData", [](FlexGrid& g, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(g.rowData(com::CLng(args[0])));
        });
        t.method("Clear", [](FlexGrid& g, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            g.Clear();
            return com::Variant();
        });
        t.method("AddItem", [](FlexGrid& g, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 2);
            std::optional<int32_t> index;
            // An empty second argument counts as left out, so the row goes to the end.
            if (args.size() > 1 && !args[1].isEmpty())
                index = com::CLng(args[1]);
            // The converted string lives until the call returns, which is long enough because
            // AddItem copies the pieces into the cells.
            g.AddItem(com::CStr(args[0]), index);
            return com::Variant();
        });
        t.method("RemoveItem", [](FlexGrid& g, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            g.RemoveItem(com::CLng(args[0]));
            return com::Variant();
        });
        t.method("OLEDrag", [](FlexGrid& g, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            g.OLEDrag();
            return com::Variant();
        });
    });
}

} // namespace ui
