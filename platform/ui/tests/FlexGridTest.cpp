// The flexible grid: the current cell and its events, cells and their formats, places from
// widths and heights, sorting, the user's mouse and scrolling, and an OLE drag between grids.
#include "ui/FlexGrid.h"

#include "ui/DataObject.h"
#include "ui/Picture.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "ErrorOf.h"
#include "com/Error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ui {
namespace {

using testing::errorOf;

// A grid on a page, with every cell event written down as "<event> <row>,<col>" of the current
// cell the handler finds.
class FlexGridTest : public ::testing::Test {
protected:
    // The handlers read the position when they are called, so a Leave entry names the cell being
    // left and an Enter entry the new one. That only works if the grid raises the first before it
    // moves and the second after.
    FlexGridTest() {
        m_connections.push_back(grid->LeaveCell.connect([this] { log.push_back("Leave " + at()); }));
        m_connections.push_back(grid->EnterCell.connect([this] { log.push_back("Enter " + at()); }));
    }

    std::string at() const { return std::to_string(grid->row()) + "," + std::to_string(grid->col()); }

    // Reads one column from the first row below the headings to the last, so the first text
    // returned belongs to row fixedRows(), not to row 0.
    std::vector<std::string> column(int32_t col) const {
        std::vector<std::string> texts;
        for (int32_t row = grid->fixedRows(); row < grid->rows(); ++row)
            texts.push_back(grid->textMatrix(row, col));
        return texts;
    }

    // The page has to be declared before the grid, because members are initialized in this order
    // and the grid is added to the page.
    std::shared_ptr<UserControl> page = std::make_shared<UserControl>();
    std::shared_ptr<FlexGrid> grid = page->add<FlexGrid>("grdValues");
    std::vector<std::string> log;

private:
    // Declared last and so destroyed first, while the log and the grid that the handlers use still
    // exist.
    std::vector<com::Connection> m_connections;
};

// The word "after" is logged once setRow has returned. Events raised later than the setter would
// stand behind it in the log.
TEST_F(FlexGridTest, SettingRowRaisesLeaveCellThenEnterCellInsideTheSetter) {
    grid->setRows(3);
    grid->setCols(2);
    grid->setFixedCols(0);
    // The steps below count from this cell, so the test stops here if the grid starts elsewhere.
    ASSERT_EQ(at(), "1,1");

    grid->setRow(2);
    log.push_back("after");
    EXPECT_EQ(log, (std::vector<std::string>{"Leave 1,1", "Enter 2,1", "after"}));

    log.clear();
    grid->setRow(2); // the same cell raises nothing
    grid->invokePut("Col", 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Leave 2,1", "Enter 2,0"}));

    // The current cell is 2,0 here, so this writes to a cell that is not current. Moving to column
    // 1 then shows the text through the current cell.
    grid->setTextMatrix(2, 1, "b");
    EXPECT_EQ(grid->textMatrix(2, 1), "b");
    grid->setCol(1);
    EXPECT_EQ(grid->text(), "b");
    // The left edge of a cell is the sum of the widths before it. For column 1 that is the width
    // of column 0 alone, so widening column 0 to 3000 moves the cell to 3000.
    EXPECT_EQ(grid->cellLeft(), grid->colWidth(0));
    grid->setColWidth(0, 3000);
    EXPECT_EQ(grid->cellLeft(), 3000);
    EXPECT_EQ(grid->invoke("CellLeft").toInt32(), 3000);
}

// A cell formatted where it is reads as one formatted as the current cell, and the current cell
// stays: no cell event. A cell outside the grid, or an alignment that is none, raises as ever.
TEST_F(FlexGridTest, ACellFormattedWhereItIsRaisesNoCellEvent) {
    grid->setRows(3);
    grid->setCols(3);
    const auto checked = Picture::embedded("CheckedImage", 11, 11);
    grid->setCellAlignmentAt(2, 0, FlexGrid::kAlignLeftBottom);
    grid->setCellPictureAt(2, 1, checked, FlexGrid::kAlignCenterCenter);
    grid->setCellForeColorAt(2, 2, 0xFF);
    // This has to be checked before the cells are read back, since setRow and setCol below raise
    // cell events of their own.
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(at(), "1,1");
    // The formats of the current cell are the only ones that can be read here, so each formatted
    // cell is made current in turn.
    grid->setRow(2);
    grid->setCol(0);
    EXPECT_EQ(grid->cellAlignment(), FlexGrid::kAlignLeftBottom);
    grid->setCol(1);
    EXPECT_EQ(grid->cellPicture(), checked);
    EXPECT_EQ(grid->cellPictureAlignment(), FlexGrid::kAlignCenterCenter);
    grid->setCol(2);
    EXPECT_EQ(grid->cellForeColor(), 0xFF);
    // With three rows and three columns, index 3 is the first one outside in either direction. The
    // last step uses a cell that exists, so only the alignment can be at fault there.
    EXPECT_NE(errorOf([&] { grid->setCellAlignmentAt(3, 0, FlexGrid::kAlignLeftBottom); }), 0);
    EXPECT_NE(errorOf([&] { grid->setCellPictureAt(0, 3, checked, FlexGrid::kAlignCenterCenter); }), 0);
    EXPECT_NE(errorOf([&] { grid->setCellAlignmentAt(1, 1, 99); }), 0);
}

// Only the rows are set. The grid keeps its two columns from the start, so 2 is the first column
// outside and 3 the first row outside.
TEST_F(FlexGridTest, RowsAndColumnsOutsideTheGridRaiseTheGridsErrors) {
    grid->setRows(3);
    // Each case pairs a step with the one error number it must raise. A bad row or column has the
    // grid's own number, while a bad setting has the general one for property values.
    const struct {
        const char* what;
        std::function<void()> step;
        long error;
    } cases[] = {
        {"Row = Rows", [&] { grid->setRow(3); }, FlexGrid::kInvalidRowValue},
        {"Row = -1", [&] { grid->setRow(-1); }, FlexGrid::kInvalidRowValue},
        {"Col = Cols", [&] { grid->setCol(2); }, FlexGrid::kInvalidColValue},
        {"TextMatrix row", [&] { grid->textMatrix(3, 0); }, FlexGrid::kInvalidRowValue},
        {"TextMatrix col", [&] { grid->setTextMatrix(0, 2, "x"); }, FlexGrid::kInvalidColValue},
        {"ColWidth", [&] { grid->colWidth(5); }, FlexGrid::kInvalidColValue},
        {"RowData", [&] { grid->setRowData(7, 1); }, FlexGrid::kInvalidRowValue},
        {"Rows = 0", [&] { grid->setRows(0); }, com::err::InvalidPropertyValue},
        {"FixedRows > Rows", [&] { grid->setFixedRows(4); }, com::err::InvalidPropertyValue},
        {"ColWidth = -2", [&] { grid->setColWidth(0, -2); }, com::err::InvalidPropertyValue},
        {"CellAlignment = 10", [&] { grid->setCellAlignment(10); }, com::err::InvalidPropertyValue},
        {"MergeCells = 5", [&] { grid->setMergeCells(5); }, com::err::InvalidPropertyValue},
        {"Sort = 2", [&] { grid->setSort(2); }, com::err::InvalidPropertyValue},
        {"OLEDropMode = 2", [&] { grid->setOleDropMode(2); }, com::err::InvalidPropertyValue},
        {"RemoveItem fixed", [&] { grid->RemoveItem(0); }, FlexGrid::kInvalidRowValue},
        {"AddItem beyond", [&] { grid->AddItem("x", 4); }, FlexGrid::kInvalidRowValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorOf(c.step), c.error);
    }
    // None of the refused steps may leave a trace: the current cell is where it began and no
    // handler has run.
    EXPECT_EQ(at(), "1,1");
    EXPECT_TRUE(log.empty());
}

TEST_F(FlexGridTest, FewerRowsOrMoreFixedRowsMoveTheCurrentCellWithItsEvents) {
    // The current cell is put on the last row, 4, so that cutting the grid to three rows takes its
    // row away. It then moves to the new last row, 2, and keeps its column.
    grid->setRows(5);
    grid->setRow(4);
    log.clear();
    grid->setRows(3);
    EXPECT_EQ(log, (std::vector<std::string>{"Leave 4,1", "Enter 2,1"}));

    log.clear();
    grid->setRow(1);
    // Row 1 becomes a heading here, so the current cell is pushed down to row 2, the first row
    // below the headings. The first pair of events in the log comes from setRow(1), the second
    // from this line.
    grid->setFixedRows(2);
    EXPECT_EQ(log, (std::vector<std::string>{"Leave 2,1", "Enter 1,1", "Leave 1,1", "Enter 2,1"}));

    // A grid of its heading row alone, as a view with nothing to compare shows it.
    grid->setRows(1);
    // The two heading rows are cut to the single row left, and the current cell moves onto it even
    // though it is a heading.
    EXPECT_EQ(grid->fixedRows(), 1);
    EXPECT_EQ(grid->row(), 0);
    // The current cell is 0,1, because column 1 was kept through all the steps above. The text
    // written there is therefore what text() reads.
    grid->setTextMatrix(0, 1, "Name");
    EXPECT_EQ(grid->text(), "Name");
}

// Column 1 holds a letter for each row, a to h in the order added, so reading that column after a
// sort tells which row went where.
TEST_F(FlexGridTest, GenericNumericAndCustomSortsOrderTheSelectedRowsOnly) {
    grid->setCols(2);
    grid->setFixedCols(0);
    const auto checked = Picture::embedded("CheckedImage", 11, 11);
    // Starts again from the same unsorted rows for each sort. Cutting the grid to its heading
    // drops the old rows, then eight items follow as rows 1 to 8.
    const auto fill = [&] {
        grid->setRows(1);
        // A tab divides the cells of an item, so "\td" gives an empty column 0 and "d" in column
        // 1.
        for (const char* item : {"24\ta", "b\tb", "4x\tc", "\td", "2\te", "B\tf", "4\tg", "last\th"})
            grid->AddItem(item);
        // Each row remembers its first place, and row 3, the one lettered c, also gets a picture.
        // Both are used to see whether a sort carries the whole row.
        for (int32_t row = 1; row < grid->rows(); ++row)
            grid->setRowData(row, row);
        grid->setRow(3);
        grid->setCol(1);
        grid->setCellPicture(checked);
        // Rows 1 to 7 by column 0; the last row stays out, as an editor's empty row does.
        grid->setCol(0);
        grid->setRow(1);
        // The end of the selection is set last, because setting Row collapses the selection onto
        // the current cell.
        grid->setRowSel(7);
    };
    // The generic sort gives 2, 4, 24, then the texts "", "4x", "B", "b". The numeric sort reads
    // b, "" and B as 0 and 4x as 4, so c stays before g, which is also 4 and was added later.
    const struct {
        int16_t sort;
        std::vector<std::string> order;
    } cases[] = {
        // Numbers by value first, then texts by character code.
        {FlexGrid::kSortGenericAscending, {"e", "g", "a", "d", "c", "f", "b", "h"}},
        // The leading number; an empty or textual cell is 0 and keeps its place among the 0s.
        {FlexGrid::kSortNumericAscending, {"b", "d", "f", "e", "c", "g", "a", "h"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sort);
        fill();
        // Filling the grid moves the current cell and logs it, so the log is emptied for the sort
        // alone.
        log.clear();
        grid->setSort(c.sort);
        EXPECT_EQ(column(1), c.order);
        EXPECT_TRUE(log.empty());
        // The current cell is a place, not a row of data: it stays at 1,0 although another row now
        // stands there.
        EXPECT_EQ(at(), "1,0");
        for (int32_t row = 1; row < grid->rows(); ++row) {
            grid->setRow(row);
            grid->setCol(1);
            EXPECT_EQ(grid->cellPicture() != nullptr, grid->text() == "c") << "the picture moves with its row";
            // The letter leads back to the row's first place: c is at index 2 of the string, plus
            // 1 is 3, the number fill stored for it.
            EXPECT_EQ(grid->rowData(row), std::string("abcdefgh").find(grid->text()) + 1) << "so does RowData";
            grid->setCol(0);
        }
    }

    // The page's own order, here by the length of column 0, the rows standing where it looks.
    fill();
    std::vector<std::string> asked;
    // The handler is given two row numbers and answers through cmp: below 0 puts row1 first, above
    // 0 puts row2 first, and 0 calls them equal. It reads the texts during the sort, so both
    // numbers must lead to the rows being compared.
    const auto connection = grid->Compare.connect([&](int32_t row1, int32_t row2, int16_t& cmp) {
        asked.push_back(grid->textMatrix(row1, 1) + grid->textMatrix(row2, 1));
        const auto a = grid->textMatrix(row1, 0).size();
        const auto b = grid->textMatrix(row2, 0).size();
        cmp = static_cast<int16_t>(a < b ? -1 : a > b ? 1 : 0);
    });
    grid->setSort(FlexGrid::kSortCustom);
    // The lengths in column 0 are 0 for d, 1 for b, e, f and g, and 2 for a and c. Rows of equal
    // length keep the order they had, and h stays out as it is not selected.
    EXPECT_EQ(column(1), (std::vector<std::string>{"d", "b", "e", "f", "g", "a", "c", "h"}));
    EXPECT_FALSE(asked.empty());

    // A single selected row stands for all of them.
    fill();
    grid->setRowSel(1);
    grid->setSort(FlexGrid::kSortGenericAscending);
    // The row lettered h takes part this time. It still ends last because "last" comes after "b"
    // by character code.
    EXPECT_EQ(column(1), (std::vector<std::string>{"e", "g", "a", "d", "c", "f", "b", "h"}));
    // Rows 2 to 5 now hold "4", "24", "" and "4x", lettered g, a, d and c. Compared as texts they
    // become "", "24", "4", "4x", so 24 comes before 4, unlike in the generic sort.
    grid->setRow(2);
    grid->setRowSel(5);
    grid->setSort(FlexGrid::kSortStringAscending);
    // Row 1 and rows 6 to 8 lie outside the selection and keep their places.
    EXPECT_EQ(column(1), (std::vector<std::string>{"e", "d", "a", "g", "c", "f", "b", "h"}));
}

// Every mark is put on the row that starts first, "b", which the sort sends to row 3. There the
// underline, the picture, the colour and the row data must all be found again.
TEST_F(FlexGridTest, SortMovesWholeRowsByTheCurrentColumnInCharacterOrder) {
    // Only the heading row is left, so the three items become rows 1 to 3.
    grid->setRows(1);
    grid->setCols(2);
    grid->AddItem("b\tB value");
    grid->AddItem("a\tA value");
    grid->AddItem("C\tthird");
    grid->setRow(1);
    grid->setCol(0);
    grid->setCellFontUnderline(true);
    grid->setRowData(1, 42);
    const auto checked = Picture::embedded("CheckedImage", 11, 11);
    grid->setCol(1);
    grid->setCellPicture(checked);
    grid->setCellForeColor(0xFF);
    // The sort goes by the column of the current cell, so the cell is moved back from column 1 to
    // column 0 first.
    grid->setCol(0);
    log.clear();

    grid->setSort(FlexGrid::kSortStringAscending);

    EXPECT_EQ(column(0), (std::vector<std::string>{"C", "a", "b"})); // upper case first
    EXPECT_EQ(column(1), (std::vector<std::string>{"third", "A value", "B value"}));
    EXPECT_EQ(grid->rowData(3), 42);
    // Row 1 is now the "C" row, which never had any data. The 42 has moved away rather than been
    // copied.
    EXPECT_EQ(grid->rowData(1), 0);
    grid->setRow(3);
    EXPECT_TRUE(grid->cellFontUnderline());
    grid->setCol(1);
    EXPECT_EQ(grid->cellPicture(), checked);
    EXPECT_EQ(grid->cellForeColor(), 0xFF);
    // The "a" row was never formatted, so its cell has to read as plain after the marked row has
    // passed it.
    grid->setRow(2);
    EXPECT_FALSE(grid->cellFontUnderline());
    EXPECT_EQ(grid->cellPicture(), nullptr);
    EXPECT_EQ(grid->cellForeColor(), 0);
    EXPECT_EQ(grid->textMatrix(0, 0), ""); // the heading row stays where it is
}

TEST_F(FlexGridTest, AddItemRemoveItemAndClearKeepTheShapeOfTheGrid) {
    grid->setCols(3);
    grid->AddItem("x\ty\tz\tdropped");
    // A new grid has a heading and one empty row, so "x" was appended as row 2. Inserting at 1
    // pushes the empty row to 2 and "x" to 3.
    grid->AddItem("first", 1);
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_EQ(column(0), (std::vector<std::string>{"first", "", "x"}));
    EXPECT_EQ(grid->textMatrix(3, 2), "z");

    grid->setRowData(3, 7);
    grid->setRow(3);
    grid->setCellBackColor(0xFF);
    // Clear empties the texts and formats of the cells, but the number of rows and the data of
    // each row survive it.
    grid->Clear();
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_EQ(grid->textMatrix(3, 0), "");
    EXPECT_EQ(grid->cellBackColor(), 0);
    EXPECT_EQ(grid->rowData(3), 7);

    // The row removed is both the current one and the last, so the current cell falls back to row
    // 2.
    grid->RemoveItem(3);
    EXPECT_EQ(grid->row(), 2);
    grid->RemoveItem(1);
    // The heading and a single row are left by now. Removing that last row below the headings is
    // refused with an error of its own, and the grid keeps its two rows.
    EXPECT_EQ(errorOf([&] { grid->RemoveItem(1); }), FlexGrid::kCannotRemoveLastRow);
    EXPECT_EQ(grid->rows(), 2);
}

// After Clear every cell reads empty, in each of its formats, in the tree text and to a sort,
// until it is written; a cell written then holds only what was written, and so does its row.
TEST_F(FlexGridTest, AClearedCellReadsEmptyUntilWrittenAndThenHoldsOnlyWhatWasWritten) {
    grid->setRows(4);
    grid->setCols(2);
    grid->setFixedCols(0);
    const auto picture = Picture::embedded("Checked", 13, 13);
    // Each cell below the heading gets a text and six formats, so anything that Clear leaves
    // behind shows up in the readings later.
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t col = 0; col <= 1; ++col) {
            grid->setRow(row);
            grid->setCol(col);
            grid->setText(std::to_string(4 - row));
            grid->setCellAlignment(FlexGrid::kAlignRightTop);
            grid->setCellFontUnderline(true);
            grid->setCellForeColor(0xFF);
            grid->setCellBackColor(0xFF00);
            grid->setCellPicture(picture);
            grid->setCellPictureAlignment(FlexGrid::kAlignCenterCenter);
        }
    grid->Clear();
    // Only the text of this cell is written after the clear. Its formats from the loop above must
    // not come back with it.
    grid->setTextMatrix(2, 0, "written");
    // Joins the text and six formats into one line, in the order text, alignment, underline, text
    // colour, back colour, picture and picture alignment. It moves the current cell to do so.
    const auto cellReads = [&](int32_t row, int32_t col) {
        grid->setRow(row);
        grid->setCol(col);
        return grid->text() + " " + std::to_string(grid->cellAlignment()) + " " +
               std::to_string(grid->cellFontUnderline()) + " " + std::to_string(grid->cellForeColor()) + " " +
               std::to_string(grid->cellBackColor()) + " " + (grid->cellPicture() ? "picture" : "none") + " " +
               std::to_string(grid->cellPictureAlignment());
    };
    // The leading space is the separator after an empty text. A cleared cell reads 9 for its
    // alignment and 1 for the alignment of its picture.
    const std::string empty = " 9 0 0 0 none 1";
    for (int32_t row = 1; row <= 3; ++row)
        for (int32_t col = 0; col <= 1; ++col)
            EXPECT_EQ(cellReads(row, col), row == 2 && col == 0 ? "written 9 0 0 0 none 1" : empty) << row << col;
    std::string tree;
    grid->writeTreeRows(tree, "");
    // The tree text has a line for each of the four rows, the heading included, and cleared cells
    // leave their places empty instead of dropping out.
    EXPECT_EQ(tree, "|  |  |\n|  |  |\n| written |  |\n|  |  |\n");

    grid->setRow(1);
    grid->setCol(0);
    grid->setRowSel(3);
    // The written text starts in row 2 and has to go below both cleared rows, since an empty text
    // comes before any other.
    grid->setSort(FlexGrid::kSortStringAscending);
    EXPECT_EQ(column(0), (std::vector<std::string>{"", "", "written"})) << "cleared cells sort as empty texts";
}

TEST_F(FlexGridTest, CellPlacesFollowTheWidthsHeightsAndTopRow) {
    grid->setRows(10);
    grid->setCols(3);
    grid->setColWidth(0, 1200);
    grid->setColWidth(1, 2100);
    grid->setRowHeight(0, 300);
    // The height decides how far the grid can scroll: below the heading of 300 there is room for
    // four rows of 240.
    grid->Move(0, 0, 6000, 300 + 4 * 240); // the heading and four rows fit
    grid->setRow(3);
    grid->setCol(2);
    // Columns 0 and 1 lie before the cell: 1200 + 2100 = 3300.
    EXPECT_EQ(grid->cellLeft(), 3300);
    // Above row 3 are the heading and rows 1 and 2, which makes 300 + 480 = 780.
    EXPECT_EQ(grid->cellTop(), 300 + 2 * 240);
    EXPECT_EQ(grid->cellWidth(), FlexGrid::kDefaultColWidth);
    EXPECT_EQ(grid->cellHeight(), 240);

    // Row 3 becomes the first row under the heading. The heading does not scroll, so the cell
    // stands at 300.
    grid->setTopRow(3);
    EXPECT_EQ(grid->cellTop(), 300);
    grid->setTopRow(9); // the last four rows fill the grid from row 6 on
    EXPECT_EQ(grid->topRow(), 6);
    // Row 3 is now three rows above the first one shown, so its top is 300 - 720 = -420. A cell
    // scrolled out still has a place, and it may be negative.
    EXPECT_EQ(grid->cellTop(), 300 - 3 * 240);
    // Row 0 is a heading and cannot be scrolled to, so the first row below it is taken.
    grid->setTopRow(0);
    EXPECT_EQ(grid->topRow(), 1);

    // The minimum lifts both heights that lie below it, the heading's own 300 and the 240 of the
    // current row, to 350.
    grid->setRowHeightMin(350);
    EXPECT_EQ(grid->rowHeight(0), 350);
    EXPECT_EQ(grid->cellHeight(), 350);
    // A height of -1 gives the row its default height again, so the 300 set above does not return
    // once the minimum is gone.
    grid->setRowHeight(0, -1);
    grid->setRowHeightMin(0);
    EXPECT_EQ(grid->rowHeight(0), FlexGrid::kDefaultRowHeight);
}

TEST_F(FlexGridTest, AMousePressMakesTheCellUnderItCurrentBeforeMouseDown) {
    grid->setRows(6);
    grid->setCols(3);
    grid->Move(0, 0, 5000, 6 * 240);
    std::vector<std::string> seen;
    // The handler notes the current cell next to the cell under the mouse, which shows whether the
    // press had already moved the current cell when MouseDown was raised.
    auto down = grid->MouseDown.connect([&](int16_t, int16_t, float, float) {
        seen.push_back("MouseDown " + at() + " over " + std::to_string(grid->mouseRow()) + "," +
                       std::to_string(grid->mouseCol()));
    });
    auto click = grid->Click.connect([&] { seen.push_back("Click " + at()); });

    // With columns 960 wide and rows 240 high, x = 970 lies in column 1 and y = 490 in row 2.
    UserInput::click(*grid, 960 + 10, 2 * 240 + 10);
    EXPECT_EQ(seen, (std::vector<std::string>{"MouseDown 2,1 over 2,1", "Click 2,1"}));
    EXPECT_EQ(log, (std::vector<std::string>{"Leave 1,1", "Enter 2,1"}));

    // A heading keeps the current cell; the point still tells the row and column under it.
    seen.clear();
    UserInput::mouseDown(*grid, UserInput::kLeftButton, 0, 2 * 960 + 5, 5);
    EXPECT_EQ(seen, (std::vector<std::string>{"MouseDown 2,1 over 0,2"}));

    // Shift extends the selection; a move with the left button held does as well.
    UserInput::mouseDown(*grid, UserInput::kLeftButton, 1, 960 + 5, 4 * 240 + 5);
    // A press with Shift at row 4 moves only the end of the selection. The current cell stays as
    // its other end.
    EXPECT_EQ(at(), "2,1");
    EXPECT_EQ(grid->rowSel(), 4);
    UserInput::mouseMove(*grid, UserInput::kLeftButton, 0, 2 * 960 + 5, 5 * 240 + 5);
    EXPECT_EQ(grid->rowSel(), 5);
    EXPECT_EQ(grid->colSel(), 2);
    // No button is held, so the selection stays at row 5. The point lies at y = 2400, below the
    // six rows that end at 1440, which gives row -1, while x = 10 is still in column 0.
    UserInput::mouseMove(*grid, 0, 0, 10, 10 * 240);
    EXPECT_EQ(grid->rowSel(), 5);
    EXPECT_EQ(grid->mouseRow(), -1);
    EXPECT_EQ(grid->mouseCol(), 0);

    grid->setRow(3); // code collapses the selection onto the cell
    EXPECT_EQ(grid->rowSel(), 3);
    EXPECT_EQ(grid->colSel(), 1);
}

TEST_F(FlexGridTest, ADoubleClickRaisesClickThenDblClickAndScrollingByTheUserRaisesScroll) {
    grid->setRows(20);
    // Five rows fit, the heading and four more. With rows 1 to 19 to scroll, the last possible top
    // row is 16.
    grid->Move(0, 0, 3000, 5 * 240);
    std::string events;
    auto click = grid->Click.connect([&] { events += "Click "; });
    auto dbl = grid->DblClick.connect([&] { events += "DblClick "; });
    auto up = grid->MouseUp.connect([&](int16_t, int16_t, float, float) { events += "MouseUp "; });
    auto scroll = grid->Scroll.connect([&] { events += "Scroll " + std::to_string(grid->topRow()) + " "; });

    UserInput::doubleClick(*grid, 10, 10);
    // The second press raises DblClick in place of another Click, and its release still raises
    // MouseUp.
    EXPECT_EQ(events, "MouseUp Click DblClick MouseUp ");

    events.clear();
    grid->setTopRow(5); // from code: no event
    UserInput::scroll(*grid, 8);
    // The grid already stands at row 8, so this raises nothing. The scroll to 100 below stops at
    // 16 and is reported as 16.
    UserInput::scroll(*grid, 8);
    UserInput::scroll(*grid, 100);
    EXPECT_EQ(events, "Scroll 8 Scroll 16 ");
}

TEST_F(FlexGridTest, AnOleDragDropsOnTheGridTheUserReleasesOverWhenItTakesDrops) {
    auto target = page->add<FlexGrid>("DevDataTable");
    grid->setFixedCols(0);
    target->setFixedCols(0);
    std::vector<std::string> events;
    // As a page runs it: the drag starts from MouseMove, the start handler opens both grids.
    auto move = grid->MouseMove.connect([&](int16_t button, int16_t, float, float) {
        // Moves without the left button must not start a drag.
        if (button == UserInput::kLeftButton)
            grid->OLEDrag();
    });
    // The source fills the data and names the allowed effect through the reference. The target is
    // opened here, before the drop looks for a grid that takes it.
    auto start = grid->OLEStartDrag.connect([&](const std::shared_ptr<DataObject>& data, int32_t& allowed) {
        data->Clear();
        data->SetData(grid->name(), DataObject::kFormatText);
        allowed = FlexGrid::kDropEffectCopy;
        target->setOleDropMode(FlexGrid::kOleDropManual);
        events.push_back("start");
    });
    // The point is given in the target's own measure: y = 250 lies in its row 1, which runs from
    // 240 to 480. The source's selection is still there to be read during the drop.
    auto drop = target->OLEDragDrop.connect(
        [&](const std::shared_ptr<DataObject>& data, int32_t& effect, int16_t, int16_t, float, float y) {
            events.push_back("drop " + data->GetData(DataObject::kFormatText).toString() + " effect " +
                             std::to_string(effect) + " at " + std::to_string(y) + " over row " +
                             std::to_string(target->mouseRow()) + ", rows " + std::to_string(grid->row()) + " to " +
                             std::to_string(grid->rowSel()));
        });
    // Closing the target again matters for the second drag below, which counts on a target that
    // takes no drops.
    auto complete = grid->OLECompleteDrag.connect([&](int32_t& effect) {
        target->setOleDropMode(FlexGrid::kOleDropNone);
        events.push_back("complete " + std::to_string(effect));
    });

    // Shift keeps the selection that the press extends: rows 1 to 3 of the source are dragged.
    grid->setRows(5);
    // The press at y = 730 falls in row 3. With Shift it leaves the current cell in row 1 and
    // selects down to row 3.
    EXPECT_TRUE(UserInput::dragDrop(*grid, 10, 3 * 240 + 10, *target, 10, 250, 1));
    EXPECT_EQ(events, (std::vector<std::string>{
                          "start", "drop grdValues effect 1 at 250.000000 over row 1, rows 1 to 3", "complete 1"}));

    // A target that takes no drops gets none; the source hears of no effect.
    events.clear();
    // Assigning a new connection replaces the handler connected before, so each drag logs a single
    // "start". The new start handler leaves the target closed.
    move = grid->MouseMove.connect([&](int16_t, int16_t, float, float) { grid->OLEDrag(); });
    start =
        grid->OLEStartDrag.connect([&](const std::shared_ptr<DataObject>&, int32_t&) { events.push_back("start"); });
    UserInput::dragDrop(*grid, 10, 250, *target, 10, 250);
    EXPECT_EQ(events, (std::vector<std::string>{"start", "complete 0"}));
    EXPECT_EQ(UserInput::takeDropPoint(), std::nullopt); // the gesture is over
}

TEST_F(FlexGridTest, AGestureWithoutADragEndsWithMouseUpOnTheSource) {
    auto target = page->add<FlexGrid>("DevDataTable");
    std::string events;
    auto up = grid->MouseUp.connect([&](int16_t, int16_t, float, float) { events += "MouseUp "; });
    auto drop = target->OLEDragDrop.connect(
        [&](const std::shared_ptr<DataObject>&, int32_t&, int16_t, int16_t, float, float) { events += "drop "; });
    // The target is open for drops, so the only thing that keeps a drop from it is that no handler
    // calls OLEDrag.
    target->setOleDropMode(FlexGrid::kOleDropManual);
    UserInput::dragDrop(*grid, 10, 10, *target, 10, 10);
    EXPECT_EQ(events, "MouseUp ");
    // Asking an empty data object for its data raises an error instead of giving back an empty
    // value.
    EXPECT_EQ(errorOf([] { DataObject().GetData(); }), DataObject::kFormatNotHeld);
}

TEST_F(FlexGridTest, KeptSettingsAndCellsReadBackByName) {
    grid->invokePut("Rows", 10);
    grid->invokePut("Cols", 9);
    // The second heading row pushes the current cell from row 1 to row 2, so the Text put by name
    // further down lands in cell 2,1.
    grid->invokePut("FixedRows", 2);
    grid->setMergeCells(FlexGrid::kMergeRestrictColumns);
    grid->setMergeCol(0, true);
    grid->setMergeRow(0, true);
    grid->setColAlignment(4, FlexGrid::kAlignRightCenter);
    grid->setRedraw(false);
    grid->setHighLight(0);
    grid->setFocusRect(0);
    grid->setMousePointer(FlexGrid::kPointerNoDrop);
    grid->invokePut("Text", "Variable 1");
    std::vector<com::Variant> args = {2, 1};

    EXPECT_EQ(grid->invoke("TextMatrix", args).toString(), "Variable 1");
    EXPECT_EQ(grid->invoke("MergeCells").toInt32(), FlexGrid::kMergeRestrictColumns);
    EXPECT_TRUE(grid->mergeCol(0) && grid->mergeRow(0) && !grid->mergeCol(1));
    EXPECT_EQ(grid->colAlignment(4), FlexGrid::kAlignRightCenter);
    // The alignment was set for column 4 alone, so its neighbour still has the general one.
    EXPECT_EQ(grid->colAlignment(3), FlexGrid::kAlignGeneral);
    EXPECT_FALSE(grid->invoke("Redraw").toBool());
    EXPECT_EQ(grid->invoke("MousePointer").toInt32(), FlexGrid::kPointerNoDrop);
    EXPECT_EQ(grid->invoke("Row").toInt32(), 2);
    EXPECT_TRUE(grid->hasMember("hWnd") && grid->hasMember("SetFocus") && grid->hasMember("ToolTipText"));
}

} // namespace
} // namespace ui
