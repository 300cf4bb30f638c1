#pragma once
// A flexible grid: a table of text cells whose first FixedRows rows and FixedCols columns are
// headings. One cell is current (Row, Col); the selection runs from it to (RowSel, ColSel).
// Moving the current cell raises LeaveCell on the old one, then EnterCell on the new one, inside
// the setter, from code as from a mouse press; the Cell... properties read and write the current
// cell. Widths, heights and positions are twips; the rows shown start with the fixed rows, then
// TopRow. Sort moves whole rows: their cells, formats and RowData. The grid draws nothing, so
// Redraw, HighLight, FocusRect, MousePointer and the merge settings are kept for the page only.
//
// A page's OLE drag: OLEDrag raises OLEStartDrag on this grid, OLEDragDrop on the grid the user
// releases the button over (when it takes drops) and OLECompleteDrag here, all within the call.

#include "ui/Control.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class DataObject;
class Picture;

class FlexGrid : public Control {
public:
    // Cell, column and picture alignments; General puts text left and numbers right.
    static constexpr int16_t kAlignLeftTop = 0;
    static constexpr int16_t kAlignLeftCenter = 1;
    static constexpr int16_t kAlignLeftBottom = 2;
    static constexpr int16_t kAlignCenterTop = 3;
    static constexpr int16_t kAlignCenterCenter = 4;
    static constexpr int16_t kAlignCenterBottom = 5;
    static constexpr int16_t kAlignRightTop = 6;
    static constexpr int16_t kAlignRightCenter = 7;
    static constexpr int16_t kAlignRightBottom = 8;
    static constexpr int16_t kAlignGeneral = 9;

    static constexpr int16_t kMergeNever = 0;
    static constexpr int16_t kMergeFree = 1;
    static constexpr int16_t kMergeRestrictRows = 2;
    static constexpr int16_t kMergeRestrictColumns = 3;
    static constexpr int16_t kMergeRestrictAll = 4;

    // HighLight: never, always, with the focus; FocusRect: none, light, heavy.
    static constexpr int16_t kHighLightAlways = 1;
    static constexpr int16_t kFocusRectLight = 1;

    static constexpr int16_t kSortNone = 0;
    // Numbers by value before other texts, which go by character code.
    static constexpr int16_t kSortGenericAscending = 1;
    // By the leading number of the text, an empty or non-numeric one as 0.
    static constexpr int16_t kSortNumericAscending = 3;
    // Case-sensitive, by character code.
    static constexpr int16_t kSortStringAscending = 7;
    // By the page's answer to Compare.
    static constexpr int16_t kSortCustom = 9;

    static constexpr int16_t kPointerDefault = 0;
    static constexpr int16_t kPointerArrow = 1;
    static constexpr int16_t kPointerNoDrop = 12;
    static constexpr int16_t kOleDropNone = 0;
    static constexpr int16_t kOleDropManual = 1;
    static constexpr int32_t kDropEffectNone = 0;
    static constexpr int32_t kDropEffectCopy = 1;
    static constexpr int32_t kDropEffectMove = 2;

    static constexpr int32_t kDefaultColWidth = 960;
    static constexpr int32_t kDefaultRowHeight = 240;

    // The grid's own errors.
    static constexpr long kInvalidRowValue = 30009;
    static constexpr long kInvalidColValue = 30010;
    static constexpr long kCannotRemoveLastRow = 30015;

    // Two rows and two columns, one of each fixed; the current cell is (1, 1).
    FlexGrid();
    std::string typeName() const override;

    // At least 1; the fixed rows and the current cell follow a smaller count. Others raise 380.
    int32_t rows() const { return static_cast<int32_t>(m_rows.size()); }
    void setRows(int32_t rows);
    int32_t cols() const { return static_cast<int32_t>(m_columns.size()); }
    void setCols(int32_t cols);
    // 0 to Rows (Cols); a current cell that becomes fixed moves to the first other row (column).
    int32_t fixedRows() const { return m_fixedRows; }
    void setFixedRows(int32_t rows);
    int32_t fixedCols() const { return m_fixedCols; }
    void setFixedCols(int32_t cols);

    // Any row and column, fixed ones included, from code; others raise 30009 or 30010. Setting
    // either collapses the selection onto the current cell.
    int32_t row() const { return m_row; }
    void setRow(int32_t row);
    int32_t col() const { return m_col; }
    void setCol(int32_t col);
    int32_t rowSel() const { return m_rowSel; }
    void setRowSel(int32_t row);
    int32_t colSel() const { return m_colSel; }
    void setColSel(int32_t col);

    const std::string& textMatrix(int32_t row, int32_t col) const;
    void setTextMatrix(int32_t row, int32_t col, std::string text);
    // The current cell's text.
    const std::string& text() const { return textMatrix(m_row, m_col); }
    void setText(std::string text) { setTextMatrix(m_row, m_col, std::move(text)); }

    // The first row shown below the fixed ones: at least FixedRows, and no further down than
    // the row from which the last rows fill the grid's height. Set from code it raises no Scroll.
    int32_t topRow() const;
    void setTopRow(int32_t row);

    // -1 puts back the default; other negative values raise 380.
    int32_t colWidth(int32_t col) const;
    void setColWidth(int32_t col, int32_t width);
    // At least RowHeightMin.
    int32_t rowHeight(int32_t row) const;
    void setRowHeight(int32_t row, int32_t height);
    int32_t rowHeightMin() const { return m_rowHeightMin; }
    void setRowHeightMin(int32_t height);
    int16_t colAlignment(int32_t col) const;
    void setColAlignment(int32_t col, int16_t alignment);

    // The current cell's format.
    int16_t cellAlignment() const { return cell().alignment; }
    void setCellAlignment(int16_t alignment);
    bool cellFontUnderline() const { return cell().underline; }
    void setCellFontUnderline(bool underline) { cell().underline = underline; }
    // 0 for the grid's own colour.
    int32_t cellForeColor() const { return cell().foreColor; }
    void setCellForeColor(int32_t color) { cell().foreColor = color; }
    int32_t cellBackColor() const { return cell().backColor; }
    void setCellBackColor(int32_t color) { cell().backColor = color; }
    const std::shared_ptr<Picture>& cellPicture() const { return cell().picture; }
    void setCellPicture(std::shared_ptr<Picture> picture) { cell().picture = std::move(picture); }
    int16_t cellPictureAlignment() const { return cell().pictureAlignment; }
    void setCellPictureAlignment(int16_t alignment);
    // The same formats of a cell that stays where it is, the current cell unmoved (no LeaveCell,
    // no EnterCell): for a fill of many rows, whose moves nobody would follow.
    void setCellAlignmentAt(int32_t row, int32_t col, int16_t alignment);
    void setCellForeColorAt(int32_t row, int32_t col, int32_t color) { cellAt(row, col).foreColor = color; }
    void setCellPictureAt(int32_t row, int32_t col, std::shared_ptr<Picture> picture, int16_t alignment);

    // The current cell's place within the grid, from the widths and heights of the cells shown
    // before it.
    int32_t cellLeft() const;
    int32_t cellTop() const;
    int32_t cellWidth() const { return colWidth(m_col); }
    int32_t cellHeight() const { return rowHeight(m_row); }

    // The cell under the mouse at its last event over the grid; -1 beyond the cells.
    int32_t mouseRow() const { return m_mouseRow; }
    int32_t mouseCol() const { return m_mouseCol; }

    int16_t mergeCells() const { return m_mergeCells; }
    void setMergeCells(int16_t merge);
    bool mergeRow(int32_t row) const;
    void setMergeRow(int32_t row, bool merge);
    bool mergeCol(int32_t col) const;
    void setMergeCol(int32_t col, bool merge);
    bool redraw() const { return m_redraw; }
    void setRedraw(bool redraw) { m_redraw = redraw; }
    int16_t highLight() const { return m_highLight; }
    void setHighLight(int16_t highLight);
    int16_t focusRect() const { return m_focusRect; }
    void setFocusRect(int16_t focusRect);
    // The colour of the area beyond the cells (dark grey when new).
    int32_t backColorBkg() const { return m_backColorBkg; }
    void setBackColorBkg(int32_t color) { m_backColorBkg = color; }
    // Whether the contents follow the scroll box while it is dragged; kept only, as nothing is drawn.
    bool scrollTrack() const { return m_scrollTrack; }
    void setScrollTrack(bool track) { m_scrollTrack = track; }

    // Empties every cell's text and format; rows, columns and RowData stay.
    void Clear();
    // A row at index (at the end when none) whose cells take the tab-separated pieces of item.
    void AddItem(std::string_view item, std::optional<int32_t> index = {});
    // Removes a row below the fixed ones; the last such row cannot go (30015).
    void RemoveItem(int32_t index);
    int32_t rowData(int32_t row) const;
    void setRowData(int32_t row, int32_t data);
    // Sorts rows, moving each whole, and keeps the current cell where it is; rows that compare
    // equal keep their order. The rows sorted are the selected ones (Row to RowSel, fixed rows
    // left out), all below the fixed ones when a single row is selected; the keys are the
    // selected columns (Col to ColSel), compared in turn. 0 does nothing; other orders raise 380.
    void setSort(int16_t sort);

    int16_t mousePointer() const { return m_mousePointer; }
    void setMousePointer(int16_t pointer);
    // Whether the grid takes drops: kOleDropNone or kOleDropManual; others raise 380.
    int16_t oleDropMode() const { return m_oleDropMode; }
    void setOleDropMode(int16_t mode);
    void OLEDrag();

    com::Event<> EnterCell;
    com::Event<> LeaveCell;
    com::Event<> DblClick;
    com::Event<> Scroll;
    com::Event<const std::shared_ptr<DataObject>&, int32_t&> OLEStartDrag; // Data, AllowedEffects
    com::Event<const std::shared_ptr<DataObject>&, int32_t&, int16_t, int16_t, float, float>
        OLEDragDrop;                      // Data, Effect, Button, Shift, X, Y
    com::Event<int32_t&> OLECompleteDrag; // Effect
    // The custom sort asks how two rows compare: Cmp < 0 puts Row1 first, > 0 Row2, 0 keeps them.
    com::Event<int32_t, int32_t, int16_t&> Compare; // Row1, Row2, Cmp

    // "| a | b |" for each row, fixed rows first: a cell's text, its picture as picture=<name>
    // ([x] and [ ] for the check pictures "Checked" and "Unchecked"), and (u) when underlined.
    void writeTreeRows(std::string& out, std::string_view indent) const override;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void doubleClickedByUser() override;
    // A left press on a cell below and right of the headings makes it current; with Shift it
    // extends the selection to it, as a move or release with the left button held does.
    void mousePressedByUser(int16_t button, int16_t shift, float x, float y) override;
    void mouseMovedByUser(int16_t button, int16_t shift, float x, float y) override;
    // The rows scroll to the given top row (kept within TopRow's bounds); Scroll when they moved.
    void scrolledByUser(int32_t position) override;

private:
    struct Cell {
        std::string text;
        int16_t alignment = kAlignGeneral;
        bool underline = false;
        int32_t foreColor = 0;
        int32_t backColor = 0;
        std::shared_ptr<Picture> picture;
        int16_t pictureAlignment = kAlignLeftCenter;
    };
    struct Row {
        std::vector<Cell> cells;
        int32_t data = 0;
        int32_t height = -1;
        bool merge = false;
        // The count of Clear calls the cells have seen; fewer, and they read as empty.
        uint64_t clears = 0;
    };
    struct Column {
        int32_t width = -1;
        int16_t alignment = kAlignGeneral;
        bool merge = false;
    };

    void checkRow(int32_t row) const;
    void checkCol(int32_t col) const;
    // The row, column or cell at indexes that must lie in the grid (else 30009, 30010).
    const Row& rowRecord(int32_t row) const;
    Row& rowRecord(int32_t row);
    const Column& columnRecord(int32_t col) const;
    Column& columnRecord(int32_t col);
    const Cell& cellAt(int32_t row, int32_t col) const;
    Cell& cellAt(int32_t row, int32_t col);
    // Whether a Clear came after the row's cells were last emptied: they read as empty.
    bool cleared(const Row& row) const { return row.clears != m_clears; }
    // A cell as a row's cells read: itself, or an empty one when the row was cleared.
    const Cell& shownCell(const Row& row, size_t col) const;
    // Empties a cleared row's cells before one is written.
    void emptyCells(Row& row);
    // The current cell, which always lies in the grid.
    const Cell& cell() const { return cellAt(m_row, m_col); }
    Cell& cell() { return cellAt(m_row, m_col); }
    Row newRow() const {
        Row row{std::vector<Cell>(m_columns.size())};
        row.clears = m_clears;
        return row;
    }
    // Makes a cell current: LeaveCell, then EnterCell when it is another; the selection collapses.
    void moveTo(int32_t row, int32_t col);
    // Keeps the current cell within the grid and off the headings while other cells exist.
    void keepCurrentCell();
    int32_t maxTopRow() const;
    // The heights of the rows from `first` to before `end`, added.
    int32_t heightOfRows(int32_t first, int32_t end) const;
    // Row (column) under a point within the grid, -1 for none.
    int32_t rowAt(float y) const;
    int32_t colAt(float x) const;
    bool isScrollableCell(int32_t row, int32_t col) const;
    // The rows first..last (inclusive) in the order of the keys, compared column by column.
    void sortSelectedRows(int16_t sort, int32_t first, int32_t last);
    void sortRowsByCompare(int32_t first, int32_t last);

    std::vector<Row> m_rows;
    std::vector<Column> m_columns;
    static const Cell kEmptyCell;
    // Clear only counts; a row's cells are emptied when they are next written, so a page that
    // clears and fills tens of thousands of rows walks them once, not twice.
    uint64_t m_clears = 0;
    int32_t m_fixedRows = 1;
    int32_t m_fixedCols = 1;
    int32_t m_row = 1;
    int32_t m_col = 1;
    int32_t m_rowSel = 1;
    int32_t m_colSel = 1;
    int32_t m_topRow = 1;
    int32_t m_rowHeightMin = 0;
    int32_t m_mouseRow = -1;
    int32_t m_mouseCol = -1;
    int16_t m_mergeCells = kMergeNever;
    bool m_redraw = true;
    int16_t m_highLight = kHighLightAlways;
    int16_t m_focusRect = kFocusRectLight;
    int32_t m_backColorBkg = 0x808080;
    bool m_scrollTrack = false;
    int16_t m_mousePointer = kPointerDefault;
    int16_t m_oleDropMode = kOleDropNone;
};

} // namespace ui
