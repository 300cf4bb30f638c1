// HARTEditControl: the request, response and response-code grids and the in-place editing all
// four grids share.
#include "FrameSmith/HARTEditControl.h"

#include "FrameSmith/ParameterVocabulary.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"
#include "ui/Font.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <array>

namespace FrameSmith {

namespace {

// Standard commands whose definitions only service may change (with extension "" or "0").
constexpr std::array<int16_t, 28> kStandardCommands = {0,  1,  2,  3,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                       22, 34, 35, 36, 37, 38, 39, 40, 41, 42, 44, 47, 48, 49};
constexpr int16_t kLeftCentre = 1;

// The three command grids start empty alike: header texts, widths, left-aligned columns, grey
// text for a command the user may not change.
void resetThreeColumnGrid(ui::FlexGrid& grid, int32_t rows, bool editable, const std::array<std::string, 3>& headers,
                          const std::array<int32_t, 3>& widths) {
    // Clear comes first because it would wipe the headers written below. No column is fixed, so
    // column 0 can be selected and edited like the others; row 0 takes the headers and the entries
    // begin at row 1.
    grid.Clear();
    grid.setRows(rows);
    grid.setCols(3);
    grid.setFixedCols(0);
    grid.setForeColor(editable ? ui::kColorWindowText : ui::kColorGrayText);
    grid.setBackColorBkg(ui::kColorWindowBackground);
    for (int32_t col = 0; col < 3; ++col) {
        grid.setColAlignment(col, kLeftCentre);
        grid.setTextMatrix(0, col, headers[col]);
        grid.setColWidth(col, widths[col]);
    }
}
constexpr int32_t kHARTEditControlGridsNameColumnWidth = 2360;
constexpr int32_t kByteListFitWidth = 4760;
constexpr int32_t kDescriptionColumnWidth = 8650;
constexpr int32_t kDescriptionFitWidth = 10790;
constexpr int32_t kMaxResponseCode = 127;
// The keys an open list swallows: Page Up to the arrows, Insert and Delete.
constexpr int16_t kFirstMoveKey = 33;
constexpr int16_t kLastMoveKey = 40;
constexpr int16_t kInsertKey = 45;
constexpr int16_t kDeleteKey = 46;

bool isBlankText(const std::string& text) { return com::Trim(text).empty(); }

bool isStandardCommand(int16_t number) { return std::ranges::find(kStandardCommands, number) != kStandardCommands.end(); }

} // namespace

// The service flag matters only for a standard number with a blank extension or "0". Command 3
// with "0" depends on it; command 3 with "1" and command 4 can be edited without it.
bool HARTEditControl::IsCommandEditable(int16_t number, const std::string& extension) const {
    const std::string trimmed = com::Trim(extension);
    if (isStandardCommand(number) && (trimmed.empty() || trimmed == "0"))
        return m_bServiceFlag;
    return true;
}

// The numeric value of the number field, as the grids take it; 0 when it holds none in range.
int16_t HARTEditControl::shownCommandNumber() const {
    return static_cast<int16_t>(TypedWholeNumber(CommandNumberComboBox->text(), 0, INT16_MAX).value_or(0));
}

// Adds the lock to the rule above: a command that could be shown only in part takes no cell edits,
// whatever its number.
bool HARTEditControl::shownCommandEditable() const {
    return !m_bCommandLocked && IsCommandEditable(shownCommandNumber(), CommandExtensionComboBox->text());
}

// Finds the counter by the grid's identity and hands it out by reference, so a caller can set it.
// A count covers the used rows from 1 on, without the header and without the entry row after them.
// Whatever is not one of the three grids named here gets the response-code count.
int32_t& HARTEditControl::rowCountOf(const ui::FlexGrid& grid) {
    if (&grid == MSFlexGridRequest.get())
        return m_lRequestRowCount;
    if (&grid == MSFlexGridResponse.get())
        return m_lResponseRowCount;
    if (&grid == MSFlexGridParameter.get())
        return m_lParameterRowCount;
    return m_lResponseCodeRowCount;
}

void HARTEditControl::SetUpRequestGrid() {
    SetUpByteListGrid(*MSFlexGridRequest, shownCommandNumber(), CommandExtensionComboBox->text());
    FitNameColumn(*MSFlexGridRequest);
}

void HARTEditControl::SetUpResponseGrid() {
    SetUpByteListGrid(*MSFlexGridResponse, shownCommandNumber(), CommandExtensionComboBox->text());
    FitNameColumn(*MSFlexGridResponse);
}

void HARTEditControl::SetUpByteListGrid(ui::FlexGrid& grid, int16_t commandNumber, const std::string& extension) {
    const auto failure = com::trap([&] {
        // The count goes to 0 together with the emptying below; a count left over would let a
        // click open an editor far down among blank rows.
        rowCountOf(grid) = 0;
        resetThreeColumnGrid(grid, kByteListRows, IsCommandEditable(commandNumber, extension),
                             {text(1212), text(1213), text(1214)}, {kHARTEditControlGridsNameColumnWidth, 1660, 400});
        grid.setScrollTrack(true);
        grid.setRow(1);
        grid.setCol(1);
    });
    if (failure)
        m_objUserMessageService->ShowInformation(std::to_string(failure->number()) + ": " + failure->description(), "");
}

// The surplus width goes to the names: a grid 5000 wide gives 5000 + 2360 - 4760 = 2600. At 4760
// or less the base width stays, so this has to follow the set-up that puts it there.
void HARTEditControl::FitNameColumn(ui::FlexGrid& grid) {
    if (grid.width() > kByteListFitWidth)
        grid.setColWidth(0, com::CLng(com::Variant(static_cast<double>(grid.width()) + kHARTEditControlGridsNameColumnWidth - kByteListFitWidth)));
}

void HARTEditControl::SetUpResponseCodeGrid(int16_t commandNumber, const std::string& extension) {
    auto& grid = *MSFlexGridResponseCodes;
    m_lResponseCodeRowCount = 0;
    resetThreeColumnGrid(grid, kResponseCodeRows, IsCommandEditable(commandNumber, extension),
                         {text(1216), text(1217), text(1218)}, {600, kDescriptionColumnWidth, 1200});
    FitDescriptionColumn();
}

// The same for the description column: a grid 11000 wide gives 11000 + 8650 - 10790 = 8860.
void HARTEditControl::FitDescriptionColumn() {
    auto& grid = *MSFlexGridResponseCodes;
    if (grid.width() > kDescriptionFitWidth)
        grid.setColWidth(
            1, com::CLng(com::Variant(static_cast<double>(grid.width()) + kDescriptionColumnWidth - kDescriptionFitWidth)));
}

// Answers for the grid's current column. Together with IsTextColumn it decides which editor opens;
// a column named in neither, such as type and size in the byte lists, gets none.
bool HARTEditControl::IsComboColumn(const ui::FlexGrid& grid) const {
    if (&grid == MSFlexGridRequest.get() || &grid == MSFlexGridResponse.get())
        return grid.col() == 0;
    if (&grid == MSFlexGridResponseCodes.get())
        return grid.col() == 2;
    if (&grid == MSFlexGridParameter.get())
        return grid.col() == 1;
    return false;
}

bool HARTEditControl::IsTextColumn(const ui::FlexGrid& grid) const {
    if (&grid == MSFlexGridResponseCodes.get())
        return grid.col() == 0 || grid.col() == 1;
    if (&grid == MSFlexGridParameter.get())
        return grid.col() == 0 || grid.col() == 2 || grid.col() == 5;
    return false;
}

// A byte list needs only its name, the other grids their first three columns. The header row is
// never complete.
bool HARTEditControl::IsRowComplete(const ui::FlexGrid& grid, int32_t row) const {
    if (row == 0)
        return false;
    const int32_t columns = (&grid == MSFlexGridRequest.get() || &grid == MSFlexGridResponse.get()) ? 1 : 3;
    for (int32_t col = 0; col < columns; ++col)
        if (isBlankText(grid.textMatrix(row, col)))
            return false;
    return true;
}

// Not the opposite of IsRowComplete: a response code row with a number but no message is neither.
// In a byte list only the name counts, so clearing it makes the row empty.
bool HARTEditControl::IsRowEmpty(const ui::FlexGrid& grid, int32_t row) const {
    const int32_t columns = (&grid == MSFlexGridRequest.get() || &grid == MSFlexGridResponse.get()) ? 1 : 3;
    for (int32_t col = 0; col < columns; ++col)
        if (!isBlankText(grid.textMatrix(row, col)))
            return false;
    return true;
}

// Tells whether the box still lies where PlaceTextBox put it for the current cell. The exact
// comparison of floats relies on both using the same expression; a change to one must be made to
// the other, or CommitResponseCode takes no text.
bool HARTEditControl::IsTextBoxOnCell(const ui::FlexGrid& grid, const ui::TextBox& textBox) const {
    return textBox.left() == grid.left() + static_cast<float>(grid.cellLeft()) &&
           textBox.top() == grid.top() + static_cast<float>(grid.cellTop());
}

bool HARTEditControl::IsComboBoxOnCell(const ui::FlexGrid& grid, const ui::ComboBox& comboBox) const {
    return comboBox.left() == grid.left() + static_cast<float>(grid.cellLeft()) &&
           comboBox.top() == grid.top() + static_cast<float>(grid.cellTop());
}

void HARTEditControl::PlaceComboBox(ui::FlexGrid& grid, ui::ComboBox& comboBox) {
    if (!IsComboColumn(grid))
        return;
    // Each step on its own: a cell text that is no item keeps the list's selection.
    com::trap([&] {
        if (!grid.text().empty())
            comboBox.setText(grid.text());
    });
    com::trap([&] { comboBox.font()->setSize(grid.font()->size()); });
    com::trap([&] {
        float width = static_cast<float>(grid.cellWidth());
        // A column that runs past the grid's edge gets a narrower list: with the grid 300 wide and
        // the cell 100 wide at 250, the width is 50.
        if (grid.width() < static_cast<float>(grid.cellLeft()) + width)
            width = grid.width() - static_cast<float>(grid.cellLeft());
        comboBox.setWidth(width);
    });
    com::trap([&] {
        comboBox.setLeft(grid.left() + static_cast<float>(grid.cellLeft()));
        comboBox.setTop(grid.top() + static_cast<float>(grid.cellTop()));
    });
}

void HARTEditControl::PlaceTextBox(ui::FlexGrid& grid, ui::TextBox& textBox) {
    if (!IsTextColumn(grid))
        return;
    // Unlike the list, the box takes an empty cell too; otherwise the text of the cell edited
    // before would appear in it.
    com::trap([&] { textBox.setText(grid.text()); });
    com::trap([&] { textBox.font()->setSize(grid.font()->size()); });
    com::trap([&] { textBox.setHeight(static_cast<float>(grid.cellHeight())); });
    com::trap([&] {
        float width = static_cast<float>(grid.cellWidth());
        if (grid.width() < static_cast<float>(grid.cellLeft()) + width)
            width = grid.width() - static_cast<float>(grid.cellLeft());
        textBox.setWidth(width);
    });
    com::trap([&] {
        textBox.setLeft(grid.left() + static_cast<float>(grid.cellLeft()));
        textBox.setTop(grid.top() + static_cast<float>(grid.cellTop()));
    });
}

// Hiding all editors first leaves one visible at a time. The caller places the editor beforehand,
// so that it appears on the right cell.
void HARTEditControl::ShowCellEditor(ui::Control& editor) {
    HideCellEditors();
    editor.setVisible(true);
}

// Only hides. CommitResponseCode takes text from a visible editor alone, so what is to be kept
// must be committed before.
void HARTEditControl::HideCellEditors() {
    const std::shared_ptr<ui::Control> editors[] = {GridRequestComboBox, GridResponseComboBox, GridCodeTextBox,
                                                    GridCodeComboBox,    GridParamTextBox,     GridParamComboBox};
    for (const auto& editor : editors)
        editor->setVisible(false);
}

// Puts the chosen parameter into the current row. An unchanged choice, or one that makes the list
// too long, leaves the grid and the flags as they were.
void HARTEditControl::CommitByteListEntry(ui::FlexGrid& grid, ui::ComboBox& comboBox, int32_t& rowCount) {
    comboBox.setVisible(false);
    if (!IsComboColumn(grid))
        return;
    const std::string choice = comboBox.text();
    if (com::equalsNoCase(choice, grid.text()))
        return;
    const ParameterVocabulary vocabulary(m_objFDT);
    const int32_t row = grid.row();
    // The whole list must fit into the frame's data bytes, a single entry too.
    long total = 0;
    // The current row is left out because its entry is being replaced. With sizes 4 and 2 and the
    // second row changed to a size of 3, the total is 4 + 3 = 7. A size that is no number counts
    // as 0.
    for (int32_t r = 1; r <= rowCount; ++r)
        if (r != row && !isBlankText(grid.textMatrix(r, 2)))
            total += TypedWholeNumber(grid.textMatrix(r, 2), 0, INT16_MAX).value_or(0);
    if (!isBlankText(choice))
        total += TypedWholeNumber(vocabulary.ParameterSizeText(choice), 0, INT16_MAX).value_or(0);
    if (total > ParameterVocabulary::kMaxSize) {
        m_objUserMessageService->ShowError(text(kByteListLimitText), "");
        return;
    }
    m_bCommandModified = true;
    m_bDocumentModified = true;
    grid.setTextMatrix(row, 0, choice);
    grid.setTextMatrix(row, 1, vocabulary.ParameterTypeText(choice));
    grid.setTextMatrix(row, 2, vocabulary.ParameterSizeText(choice));
    // Used rows are kept without gaps: a choice in the row after the last extends the list by one,
    // and a blank choice in a used row closes the hole by moving the later rows up.
    if (row == rowCount + 1) {
        if (IsRowComplete(grid, row) && row < kByteListRows)
            ++rowCount;
    } else if (IsRowEmpty(grid, row)) {
        DeleteGridRow(grid, row, rowCount);
        --rowCount;
    }
}

// Moves the rows below up by one and blanks what is left over. The count is passed by value, so
// the caller lowers it afterwards. With four rows and row 2 deleted, 3 goes to 2, 4 to 3, and rows
// 4 and 5 are blanked.
void HARTEditControl::DeleteGridRow(ui::FlexGrid& grid, int32_t row, int32_t rowCount) {
    if (&grid == MSFlexGridParameter.get()) {
        for (int32_t i = row; i < rowCount; ++i) {
            // Columns 3 and 4 are left out: they are check marks and are moved by the two calls
            // below.
            for (const int32_t col : {0, 1, 2, 6, 7, 5})
                grid.setTextMatrix(i, col, grid.textMatrix(i + 1, col));
            SetParameterCheckCell(i, 3, parameterMark(i + 1, 3));
            SetParameterCheckCell(i, 4, parameterMark(i + 1, 4));
        }
        for (const int32_t r : {rowCount, rowCount + 1})
            if (r >= 1 && r < grid.rows())
                for (int32_t col = 0; col < grid.cols(); ++col)
                    grid.setTextMatrix(r, col, "");
        if (rowCount + 1 < grid.rows())
            for (int32_t col = 0; col < grid.cols(); ++col)
                SetParameterCheckCell(rowCount + 1, col, false);
        return;
    }
    if (&grid != MSFlexGridRequest.get() && &grid != MSFlexGridResponse.get() && &grid != MSFlexGridResponseCodes.get())
        return;
    for (int32_t i = row; i < rowCount; ++i)
        for (int32_t col = 0; col < 3; ++col)
            grid.setTextMatrix(i, col, grid.textMatrix(i + 1, col));
    // Row rowCount + 1 is the entry row, which may hold a half finished entry. It does not exist
    // when the grid is full, hence the range test.
    for (const int32_t r : {rowCount, rowCount + 1})
        if (r >= 1 && r < grid.rows())
            for (int32_t col = 0; col < 3; ++col)
                grid.setTextMatrix(r, col, "");
}

// Copies the blank rows too, so a longer list in the target leaves nothing behind. The header row
// is not touched.
void HARTEditControl::CopyByteList(ui::FlexGrid& source, ui::FlexGrid& target) {
    rowCountOf(target) = rowCountOf(source);
    for (int32_t row = 1; row < kByteListRows; ++row)
        for (int32_t col = 0; col < 3; ++col)
            target.setTextMatrix(row, col, source.textMatrix(row, col));
}

bool HARTEditControl::IsResponseCodeUnique(const std::string& codeText) const {
    const auto& grid = *MSFlexGridResponseCodes;
    // Rows store their code as a number, so "7" and "07" are one code.
    const auto storedAs = [](const std::string& text) { return TypedWholeNumber(text, INT16_MIN, INT16_MAX); };
    const auto code = storedAs(codeText);
    for (int32_t row = 1; row <= m_lResponseCodeRowCount; ++row) {
        // The row being edited may keep its own code.
        if (row == grid.row())
            continue;
        const std::string& other = grid.textMatrix(row, 0);
        if (other == codeText || (code && storedAs(other) == code))
            return false;
    }
    return true;
}

// Runs on LeaveCell, on LostFocus and on a choice in the list, so one edit can lead here several
// times. The editor is hidden after the first, and a call that finds none on the current cell
// changes nothing in the grid.
void HARTEditControl::CommitResponseCode(ui::FlexGrid& grid, ui::TextBox& textBox, ui::ComboBox& comboBox,
                                         int32_t& rowCount) {
    const int32_t row = grid.row();
    if (row < 1 || row > rowCount + 1)
        return;
    const auto take = [&](const std::string& value) {
        if (!com::equalsNoCase(grid.text(), value)) {
            m_bCommandModified = true;
            m_bDocumentModified = true;
        }
        grid.setText(value);
    };
    if (grid.col() == 0 || grid.col() == 1) {
        const bool onCell = IsTextBoxOnCell(grid, textBox) && textBox.visible();
        if (onCell && (grid.col() == 1 || IsResponseCodeUnique(textBox.text())))
            take(textBox.text());
        textBox.setVisible(false);
        if (!onCell)
            return;
    } else if (grid.col() == 2) {
        const bool onCell = IsComboBoxOnCell(grid, comboBox) && comboBox.visible();
        if (onCell)
            take(comboBox.text());
        comboBox.setVisible(false);
        if (!onCell)
            return;
    }
    // The entry row joins the list only when code, description and type are all filled, which
    // takes separate edits. Until then it stays outside rowCount and is not stored. A used row
    // that has become blank in all three is removed.
    if (row == rowCount + 1) {
        if (IsRowComplete(grid, row) && row < kResponseCodeRows)
            ++rowCount;
    } else if (IsRowEmpty(grid, row)) {
        DeleteGridRow(grid, row, rowCount);
        --rowCount;
    }
}

void HARTEditControl::HandleGridClick(ui::FlexGrid& grid, ui::TextBox* textBox, ui::ComboBox& list, int32_t rowCount) {
    // A click on the header sorts the rows and opens no editor.
    if (grid.mouseRow() == 0) {
        if (rowCount > 0)
            SortGridByHeader(grid, rowCount);
        return;
    }
    RememberGridPosition(grid);
    // The parameter grid does not belong to the shown command, so the lock and the service flag do
    // not apply to it.
    const bool editable = &grid == MSFlexGridParameter.get() || shownCommandEditable();
    // Besides the used rows only the entry row after them can be edited; further down an entry
    // would leave a gap.
    if (!editable || grid.row() < 1 || grid.row() > rowCount + 1)
        return;
    if (textBox && IsTextColumn(grid)) {
        PlaceTextBox(grid, *textBox);
        ShowCellEditor(*textBox);
        com::trap([&] { textBox->SetFocus(); });
    } else if (IsComboColumn(grid)) {
        PlaceComboBox(grid, list);
        ShowCellEditor(list);
        com::trap([&] { list.SetFocus(); });
    }
}

// Keeps the column and the text of the row's first cell under the grid's name; a later click
// replaces them. The text still identifies the row after a sort has moved it, which a row number
// would not.
void HARTEditControl::RememberGridPosition(const ui::FlexGrid& grid) {
    com::trap([&] {
        const int32_t row = grid.row() < grid.rows() ? grid.row() : grid.rows() - 1;
        m_gridPositions[grid.name()] = {grid.col(), grid.textMatrix(row, 0)};
    });
}

std::optional<std::pair<int32_t, std::string>> HARTEditControl::rememberedPosition(const std::string& gridName) const {
    const auto found = m_gridPositions.find(gridName);
    if (found == m_gridPositions.end())
        return std::nullopt;
    return found->second;
}

void HARTEditControl::connectGridHandlers() {
    connectHandler(MSFlexGridRequest->Click, &HARTEditControl::MSFlexGridRequest_Click);
    connectHandler(MSFlexGridResponse->Click, &HARTEditControl::MSFlexGridResponse_Click);
    connectHandler(MSFlexGridResponseCodes->Click, &HARTEditControl::MSFlexGridResponseCodes_Click);
    connectHandler(MSFlexGridRequest->Scroll, &HARTEditControl::MSFlexGridRequest_Scroll);
    connectHandler(MSFlexGridResponse->Scroll, &HARTEditControl::MSFlexGridResponse_Scroll);
    connectHandler(MSFlexGridResponseCodes->Scroll, &HARTEditControl::MSFlexGridResponseCodes_Scroll);
    connectHandler(MSFlexGridResponseCodes->LeaveCell, &HARTEditControl::MSFlexGridResponseCodes_LeaveCell);
    connectHandler(GridRequestComboBox->Click, &HARTEditControl::GridRequestComboBox_Click);
    connectHandler(GridResponseComboBox->Click, &HARTEditControl::GridResponseComboBox_Click);
    connectHandler(GridRequestComboBox->KeyDown, &HARTEditControl::GridList_KeyDown);
    connectHandler(GridResponseComboBox->KeyDown, &HARTEditControl::GridList_KeyDown);
    connectHandler(GridCodeComboBox->KeyDown, &HARTEditControl::GridList_KeyDown);
    // Validate runs before LostFocus, so on leaving the box a refused code is stopped before
    // CommitResponseCode can take it.
    connectHandler(GridCodeTextBox->Validate, &HARTEditControl::GridCodeTextBox_Validate);
    connectHandler(GridCodeTextBox->LostFocus, &HARTEditControl::GridCodeTextBox_LostFocus);
    connectHandler(GridCodeComboBox->Click, &HARTEditControl::GridCodeComboBox_Click);
    connectHandler(GridCodeComboBox->LostFocus, &HARTEditControl::GridCodeComboBox_LostFocus);
    connectHandler(RequestToResponseButton->Click, &HARTEditControl::RequestToResponseButton_Click);
    connectHandler(ResponseToRequestButton->Click, &HARTEditControl::ResponseToRequestButton_Click);
}

void HARTEditControl::MSFlexGridRequest_Click() {
    HandleGridClick(*MSFlexGridRequest, nullptr, *GridRequestComboBox, m_lRequestRowCount);
}

void HARTEditControl::MSFlexGridResponse_Click() {
    HandleGridClick(*MSFlexGridResponse, nullptr, *GridResponseComboBox, m_lResponseRowCount);
}

void HARTEditControl::MSFlexGridResponseCodes_Click() {
    HandleGridClick(*MSFlexGridResponseCodes, GridCodeTextBox.get(), *GridCodeComboBox, m_lResponseCodeRowCount);
}

// The cells move under the list when the grid scrolls, so the list would cover another cell.
void HARTEditControl::MSFlexGridRequest_Scroll() { GridRequestComboBox->setVisible(false); }

void HARTEditControl::MSFlexGridResponse_Scroll() { GridResponseComboBox->setVisible(false); }

void HARTEditControl::MSFlexGridResponseCodes_Scroll() {
    GridCodeTextBox->setVisible(false);
    GridCodeComboBox->setVisible(false);
}

// The event comes before the current cell changes, so row and column still name the cell that was
// edited.
void HARTEditControl::MSFlexGridResponseCodes_LeaveCell() {
    CommitResponseCode(*MSFlexGridResponseCodes, *GridCodeTextBox, *GridCodeComboBox, m_lResponseCodeRowCount);
}

void HARTEditControl::GridRequestComboBox_Click() {
    // A Click may also come from PlaceComboBox setting the text of a hidden list; that is no
    // choice and must not be committed.
    if (!GridRequestComboBox->visible())
        return;
    CommitByteListEntry(*MSFlexGridRequest, *GridRequestComboBox, m_lRequestRowCount);
    GridRequestComboBox->setVisible(false);
}

void HARTEditControl::GridResponseComboBox_Click() {
    if (!GridResponseComboBox->visible())
        return;
    CommitByteListEntry(*MSFlexGridResponse, *GridResponseComboBox, m_lResponseRowCount);
    GridResponseComboBox->setVisible(false);
}

// A key code of 0 cancels the key. These keys would change the selection and so raise Click, which
// commits the entry and closes the list at the first step.
void HARTEditControl::GridList_KeyDown(int16_t& keyCode, int16_t) {
    if ((keyCode >= kFirstMoveKey && keyCode <= kLastMoveKey) || keyCode == kInsertKey || keyCode == kDeleteKey)
        keyCode = 0;
}

void HARTEditControl::GridCodeTextBox_Validate(bool& cancel) {
    // Column 1 uses the same box for the description, which may hold any text.
    if (MSFlexGridResponseCodes->col() != 0)
        return;
    const std::string code = GridCodeTextBox->text();
    if (isBlankText(code))
        return;
    // HART's response code 0 is success: a user-defined code is 1 to 127.
    if (TypedWholeNumber(code, 1, kMaxResponseCode))
        return;
    GridCodeTextBox->setText("");
    cancel = true;
    m_objUserMessageService->ShowWarning(text(kResponseCodeText), "");
}

// Moving the focus out of the grid does not change its current cell and so raises no LeaveCell;
// the entry is committed here.
void HARTEditControl::GridCodeTextBox_LostFocus() { MSFlexGridResponseCodes_LeaveCell(); }

void HARTEditControl::GridCodeComboBox_Click() {
    if (!GridCodeComboBox->visible())
        return;
    MSFlexGridResponseCodes_LeaveCell();
    GridCodeComboBox->setVisible(false);
}

void HARTEditControl::GridCodeComboBox_LostFocus() { MSFlexGridResponseCodes_LeaveCell(); }

void HARTEditControl::RequestToResponseButton_Click() {
    // An open editor would still show the old entry of a cell that the copy overwrites.
    HideCellEditors();
    CopyByteList(*MSFlexGridRequest, *MSFlexGridResponse);
    m_bCommandModified = true;
    m_bDocumentModified = true;
}

void HARTEditControl::ResponseToRequestButton_Click() {
    HideCellEditors();
    CopyByteList(*MSFlexGridResponse, *MSFlexGridRequest);
    m_bCommandModified = true;
    m_bDocumentModified = true;
}

} // namespace FrameSmith
