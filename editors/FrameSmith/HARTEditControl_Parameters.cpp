// HARTEditControl: the Parameter Definition tab. One grid row per parameter definition of the
// document, edited in place: names, types, sizes and comments through the grid's text box and
// list, the OPC and persistent marks by a press on their pictures; each committed cell goes
// straight into the document.
#include "FrameSmith/HARTEditControl.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "FrameSmith/KeywordMaps.h"
#include "FrameSmith/ParameterVocabulary.h"
#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"
#include "ui/Picture.h"
#include "ui/Screen.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <array>

namespace FrameSmith {

namespace {

// Sizes the header and width arrays and bounds the loops over the columns, so a new column needs
// an entry in both arrays.
constexpr int32_t kColumns = 8;
constexpr int32_t kNameCol = 0;
constexpr int32_t kTypeCol = 1;
constexpr int32_t kHARTEditControlParametersSizeCol = 2;
constexpr int32_t kOpcCol = 3;
constexpr int32_t kPersistentCol = 4;
constexpr int32_t kCommentCol = 5;
constexpr int32_t kHARTEditControlParametersCommandsCol = 7;
// Column 0 before it is fitted, and the width its fit leaves beyond the other columns.
constexpr int32_t kHARTEditControlParametersNameColumnWidth = 3000;
// Twips held back from the grid's width before column 0 gets the rest.
constexpr int32_t kNameColumnMargin = 340;
// Columns 1 to 7 take 7520 twips together; column 0 starts at its fixed width and is then fitted
// to what the grid has left.
constexpr std::array<int32_t, kColumns> kWidths = {kHARTEditControlParametersNameColumnWidth, 2420, 500, 400, 400, 2000, 700, 1100};
constexpr int16_t kHARTEditControlParametersEnterKey = 13;

// A parameter without a name object reads as an empty name, so the searches below need no null
// check of their own.
std::string nameOf(PandevCommand::CXML_CmdParameter& parameter) {
    const auto name = parameter.ParameterName();
    return name ? name->name() : std::string();
}

// Names compare trimmed and without regard to case.
bool sameName(const std::string& a, const std::string& b) { return com::equalsNoCase(com::Trim(a), com::Trim(b)); }

// The form in which a name goes into the document, both as the definition's name and as its key in
// the collection: " temp " becomes "TEMP".
std::string storedName(const std::string& name) { return com::UCase(com::Trim(name)); }

} // namespace

// Gives write access to the mark behind a check cell, or null for a column without marks or a row
// out of range. Row kParameterRows itself is let through, so both arrays need kParameterRows + 1
// entries.
bool* HARTEditControl::markAt(int32_t row, int32_t col) {
    if (row < 0 || row > kParameterRows)
        return nullptr;
    if (col == kOpcCol)
        return &m_bOPCFlags[static_cast<size_t>(row)];
    if (col == kPersistentCol)
        return &m_bPersistentFlags[static_cast<size_t>(row)];
    return nullptr;
}

// The reading counterpart of markAt, with the same row range; whatever has no mark reads as false.
// The arrays hold the state, and the cell pictures only show it.
bool HARTEditControl::parameterMark(int32_t row, int32_t col) const {
    if (row < 0 || row > kParameterRows)
        return false;
    if (col == kOpcCol)
        return m_bOPCFlags[static_cast<size_t>(row)];
    return col == kPersistentCol && m_bPersistentFlags[static_cast<size_t>(row)];
}

// Brings the grid back to headers and no data rows, ready for FillParameterRow. The busy flag is
// up throughout because setting the row and column can raise LeaveCell, and CommitParameterCell
// returns at once while the flag is set.
void HARTEditControl::SetUpParameterGrid() {
    const RaisedFlag busy(m_bGridBusy);
    auto& grid = *MSFlexGridParameter;
    // No cell holds an edit any more: an editor left over a cell must not commit into the new rows.
    moveOffTheCells(*GridParamTextBox);
    moveOffTheCells(*GridParamComboBox);
    grid.Clear();
    grid.setRows(kParameterRows);
    grid.setCols(kColumns);
    // Without a fixed column, the name in column 0 is an ordinary cell that can be selected and
    // edited.
    grid.setFixedCols(0);
    grid.setForeColor(ui::kColorWindowText);
    grid.setBackColorBkg(ui::kColorWindowBackground);
    const std::array<std::string, kColumns> headers = {text(1219), text(1213), text(1214), text(1220),
                                                       text(1221), text(1250), "R/W/A",     text(1222)};
    for (int32_t col = 0; col < kColumns; ++col) {
        grid.setColAlignment(col, ui::FlexGrid::kAlignLeftCenter);
        grid.setTextMatrix(0, col, headers[static_cast<size_t>(col)]);
        grid.setColWidth(col, kWidths[static_cast<size_t>(col)]);
    }
    grid.setScrollTrack(true);
    grid.setRow(1);
    grid.setCol(1);
    // The count and both mark arrays are reset together with the cells; a mark left set would be
    // read by parameterMark for whatever parameter later lands in that row.
    m_lParameterRowCount = 0;
    m_bOPCFlags.fill(false);
    m_bPersistentFlags.fill(false);
    // Runs last because it subtracts the column widths set in the loop above.
    FitParameterNameColumn();
}

// Gives column 0 the width the other columns leave. In a grid 12000 twips wide with the starting
// widths, that is 12000 - 340 - 7520 = 4140.
void HARTEditControl::FitParameterNameColumn() {
    auto& grid = *MSFlexGridParameter;
    double width = grid.width() - kNameColumnMargin;
    for (int32_t col = 1; col < kColumns; ++col)
        width -= grid.colWidth(col);
    // In a grid too narrow for the other columns the remainder is negative, and column 0 keeps the
    // width it had.
    if (width >= 0)
        grid.setColWidth(0, com::CLng(com::Variant(width)));
}

// Builds a vocabulary for this one row; code that fills many rows can build one and pass it to
// fillParameterRow each time.
void HARTEditControl::FillParameterRow(const std::shared_ptr<PandevCommand::CXML_CmdParameter>& parameter) {
    fillParameterRow(parameter, ParameterVocabulary(m_objFDT));
}

void HARTEditControl::fillParameterRow(const std::shared_ptr<PandevCommand::CXML_CmdParameter>& parameter,
                                       const ParameterVocabulary& vocabulary) {
    if (!parameter || m_lParameterRowCount >= kParameterRows)
        return;
    const RaisedFlag busy(m_bGridBusy);
    auto& grid = *MSFlexGridParameter;
    // Row 0 holds the headers, so the first parameter lands in row 1. The count must rise before
    // the check cells are set: SetParameterCheckCell takes a row above the count for the one below
    // the data and would clear marks instead of setting them.
    const int32_t row = ++m_lParameterRowCount;
    const std::string name = nameOf(*parameter);
    grid.setTextMatrix(row, kNameCol, name);
    grid.setTextMatrix(row, kTypeCol, vocabulary.ParameterTypeText(name));
    grid.setTextMatrix(row, kHARTEditControlParametersSizeCol, vocabulary.ParameterSizeText(name));
    SetParameterCheckCell(row, kOpcCol, parameter->opc());
    SetParameterCheckCell(row, kPersistentCol, parameter->persistent());
    grid.setTextMatrix(row, kCommentCol, vocabulary.ParameterCommentText(name));
    grid.setTextMatrix(row, 6, vocabulary.ParameterUsageText(name));
    grid.setTextMatrix(row, kHARTEditControlParametersCommandsCol, vocabulary.CommandsUsingParameter(name));
}

// Builds a new definition from the row's cells and marks and puts it at the end of the document's
// list, in place of the first one with the same name. The definition gets a new id even when it
// replaces another.
void HARTEditControl::AddParameterFromRow(int32_t row) {
    const auto& grid = *MSFlexGridParameter;
    const std::string name = storedName(grid.textMatrix(row, kNameCol));
    auto parameterName = std::make_shared<PandevCommand::CXML_ParameterName>();
    parameterName->name(name);
    auto parameter = std::make_shared<PandevCommand::CXML_CmdParameter>();
    parameter->ParameterName(parameterName);
    parameter->dataType(DataTypeFromKeyword(grid.textMatrix(row, kTypeCol)));
    // A size text that is not accepted as a whole number from 0 to 255 becomes 0 here, whereas
    // UpdateParameterFromRow keeps the old size in that case.
    parameter->size(static_cast<int16_t>(
        TypedWholeNumber(grid.textMatrix(row, kHARTEditControlParametersSizeCol), 0, UINT8_MAX).value_or(0)));
    parameter->tableCode(ParameterVocabulary::TableCodeFromName(grid.textMatrix(row, kTypeCol)));
    // The marks come from the arrays, not from the cells, so they must be set before this method
    // is called.
    parameter->opc(parameterMark(row, kOpcCol));
    parameter->persistent(parameterMark(row, kPersistentCol));
    parameter->id(m_objInvokeIdGenerator->NewInvokeId());
    parameter->parameterComment(com::Trim(grid.textMatrix(row, kCommentCol)));

    const auto& parameters = m_objFDT->CmdParameter();
    bool replaced = false;
    // Remove takes a position counted from 1, so the count runs alongside the loop.
    long position = 1;
    for (const auto& held : *parameters) {
        if (sameName(nameOf(*held), name)) {
            // The loop must end right after the removal, since it is walking the list that has
            // just changed.
            parameters->Remove(position);
            replaced = true;
            break;
        }
        ++position;
    }
    parameters->Add(parameter, name);
    // The status bar reports only a real addition; replacing a definition of the same name stays
    // silent.
    if (!replaced)
        LoadSaveControl1->StatusBarMessage(text(kParameterAddedText) + " " + name);
}

// Writes a row into the definition found under oldName. The new name comes as an argument because
// the caller updates the name cell only afterwards; for other edits both names are the same. An
// empty new name removes the definition, and if none has the old name, nothing is written.
void HARTEditControl::UpdateParameterFromRow(const std::string& oldName, const std::string& newName, int32_t row) {
    const auto& grid = *MSFlexGridParameter;
    const auto& parameters = m_objFDT->CmdParameter();
    if (com::Trim(newName).empty()) {
        RemoveParameter(oldName);
        return;
    }
    long position = 1;
    for (const auto& held : *parameters) {
        if (!sameName(nameOf(*held), oldName)) {
            ++position;
            continue;
        }
        // A pointer of its own keeps the definition alive between the Remove and the Add of a
        // rename.
        const auto parameter = held;
        auto name = parameter->ParameterName();
        if (!name) {
            name = std::make_shared<PandevCommand::CXML_ParameterName>();
            parameter->ParameterName(name);
        }
        name->name(storedName(newName));
        parameter->dataType(DataTypeFromKeyword(grid.textMatrix(row, kTypeCol)));
        // From here on a field that fails keeps its old value and the others are still written.
        if (const auto size = TypedWholeNumber(grid.textMatrix(row, kHARTEditControlParametersSizeCol), 0, UINT8_MAX))
            parameter->size(static_cast<int16_t>(*size));
        com::trap([&] { parameter->tableCode(ParameterVocabulary::TableCodeFromName(grid.textMatrix(row, kTypeCol))); });
        com::trap([&] { parameter->opc(parameterMark(row, kOpcCol)); });
        com::trap([&] { parameter->persistent(parameterMark(row, kPersistentCol)); });
        com::trap([&] { parameter->parameterComment(grid.textMatrix(row, kCommentCol)); });
        // Names that differ only in case or outer spaces count as the same, so such a definition
        // keeps its place and key.
        if (!sameName(oldName, newName)) {
            // Renamed: found again under its new name, at the end of the list.
            com::trap([&] {
                // The position still fits because nothing has been removed since the search. The
                // return below then leaves the loop before it can step through the changed list.
                parameters->Remove(position);
                parameters->Add(parameter, storedName(newName));
            });
        }
        LoadSaveControl1->StatusBarMessage(text(kParameterUpdatedText) + " " + name->name());
        return;
    }
}

// Takes out the first definition with this name and stops there, as the list may not be walked on
// after the removal. An unknown name changes nothing and shows no message.
void HARTEditControl::RemoveParameter(const std::string& name) {
    const auto& parameters = m_objFDT->CmdParameter();
    long position = 1;
    for (const auto& held : *parameters) {
        if (sameName(nameOf(*held), name)) {
            parameters->Remove(position);
            LoadSaveControl1->StatusBarMessage(text(kParameterRemovedText) + storedName(name));
            return;
        }
        ++position;
    }
}

// Works in two ways. For a data row it draws the picture and records the mark. For a row beyond
// the count it ignores state and clears the row above instead. Either way it moves the grid's
// current cell and does not put it back, so callers must read the row and column they need
// beforehand.
void HARTEditControl::SetParameterCheckCell(int32_t row, int32_t col, bool state) {
    if (col != kOpcCol && col != kPersistentCol)
        return;
    const RaisedFlag busy(m_bGridBusy);
    auto& grid = *MSFlexGridParameter;
    grid.setRow(row);
    grid.setCol(col);
    grid.setCellPictureAlignment(ui::FlexGrid::kAlignCenterCenter);
    if (row <= m_lParameterRowCount) {
        grid.setCellPicture(state ? CheckedImage->picture() : UncheckedImage->picture());
        if (bool* mark = markAt(row, col))
            *mark = state;
        return;
    }
    // The row below the data rows: the row above it is no data row any more.
    const int32_t above = row - 1;
    // Marks and texts are cleared for both columns, but the picture only in the column passed in,
    // so the caller makes one call for each column.
    for (const int32_t c : {kOpcCol, kPersistentCol})
        if (bool* mark = markAt(above, c))
            *mark = false;
    grid.setRow(above);
    grid.setCellPicture(nullptr);
    grid.setTextMatrix(above, kOpcCol, "");
    grid.setTextMatrix(above, kPersistentCol, "");
}

// Flips the mark of the grid's current cell if the press hit the picture itself and not just the
// cell. The row below the data has no mark to flip.
void HARTEditControl::ToggleParameterCheckCell(float x, float y) {
    auto& grid = *MSFlexGridParameter;
    const int32_t row = grid.row();
    const int32_t col = grid.col();
    if (row < 1 || row > m_lParameterRowCount || (col != kOpcCol && col != kPersistentCol))
        return;
    const auto& picture = CheckedImage->picture();
    // Without a picture the size is 0 and no press can hit it.
    const float width = picture ? static_cast<float>(picture->widthPixels() * ui::Screen::TwipsPerPixelX()) : 0;
    const float height = picture ? static_cast<float>(picture->heightPixels() * ui::Screen::TwipsPerPixelY()) : 0;
    // The picture sits in the middle of the cell. One 195 twips wide in a cell of 400 starts (400
    // - 195) / 2 = 102.5 twips in, so only presses between 102.5 and 297.5 count.
    const float left = static_cast<float>(grid.cellLeft()) + (static_cast<float>(grid.cellWidth()) - width) / 2;
    const float top = static_cast<float>(grid.cellTop()) + (static_cast<float>(grid.cellHeight()) - height) / 2;
    if (!(left < x && x < left + width && top < y && y < top + height))
        return;
    // The mark has to change first, because UpdateParameterFromRow reads it back from the arrays.
    SetParameterCheckCell(row, col, !parameterMark(row, col));
    const std::string name = com::Trim(grid.textMatrix(row, kNameCol));
    UpdateParameterFromRow(name, name, row);
    m_bCommandModified = true;
    m_bDocumentModified = true;
}

// Checks the range from 1 up, then whether the type in the grid's current row accepts the size.
// The current row must therefore still be the edited one.
bool HARTEditControl::IsSizeValid(const ui::FlexGrid& grid, const std::string& sizeText) const {
    const auto size = TypedWholeNumber(sizeText, 1, ParameterVocabulary::kMaxSize);
    if (!size)
        return false;
    return ParameterVocabulary::IsSizeAccepted(grid.textMatrix(grid.row(), kTypeCol), *size);
}

// Compares the name with every data row but the edited one, then with the document. An empty name
// never reaches the document check, since emptying the cell is how a parameter is removed.
bool HARTEditControl::IsParameterNameUnique(const ui::FlexGrid& grid, const std::string& name) const {
    const std::string trimmed = com::Trim(name);
    const int32_t edited = grid.row();
    for (int32_t row = 1; row <= m_lParameterRowCount; ++row)
        if (row != edited && sameName(grid.textMatrix(row, kNameCol), trimmed))
            return false;
    // Parameters beyond the grid's last data row have no row: the document knows them.
    if (trimmed.empty() || sameName(grid.textMatrix(edited, kNameCol), trimmed))
        return true;
    // Definitions added here are filed under their stored form, so the name is looked up both as
    // typed and as stored.
    return !m_objFDT->CmdParameter()->Exists(trimmed) && !m_objFDT->CmdParameter()->Exists(storedName(trimmed));
}

// Fills an empty size with the default of the row's type, if it has one, and clears a size that
// has no type. A size already there stays, so a caller that wants the default after a change of
// type must empty the cell first.
void HARTEditControl::ApplyDefaultSize(ui::FlexGrid& grid) {
    if (&grid != MSFlexGridParameter.get())
        return;
    const int32_t row = grid.row();
    const std::string type = com::Trim(grid.textMatrix(row, kTypeCol));
    if (com::Trim(grid.textMatrix(row, kHARTEditControlParametersSizeCol)).empty()) {
        if (const auto size = ParameterVocabulary::DefaultSize(type))
            grid.setTextMatrix(row, kHARTEditControlParametersSizeCol, std::to_string(*size));
    } else if (type.empty()) {
        grid.setTextMatrix(row, kHARTEditControlParametersSizeCol, "");
    }
}

// Called before anything is written, so the cell and the document keep their old values and only
// the editors go away.
void HARTEditControl::refuseParameterChange() {
    m_objUserMessageService->ShowError(text(kParameterUsedText), "");
    GridParamTextBox->setVisible(false);
    GridParamComboBox->setVisible(false);
}

// Takes the open editor's value into the current cell and the document, then adds or deletes the
// row if the edit completed or emptied it. It runs on leaving a cell, on Enter, before a sort and
// on leaving the tab, and relies on the current cell still being the edited one.
void HARTEditControl::CommitParameterCell() {
    if (m_bGridBusy)
        return;
    // Setting check cells below moves the current cell; the flag keeps the resulting LeaveCell
    // from starting a second commit.
    const RaisedFlag busy(m_bGridBusy);
    auto& grid = *MSFlexGridParameter;
    const int32_t row = grid.row();
    const int32_t col = grid.col();
    // The row right after the data rows is allowed too: a new parameter is typed there.
    if (row < 1 || row > m_lParameterRowCount + 1)
        return;
    const std::string oldName = com::Trim(grid.textMatrix(row, kNameCol));
    // Looked up under the old name before any change. A parameter that commands use keeps its
    // name, type and size; its comment may still be edited.
    const bool used = !ParameterVocabulary(m_objFDT).CommandsUsingParameter(oldName).empty();
    const auto markModified = [this] {
        m_bCommandModified = true;
        m_bDocumentModified = true;
    };

    if (col == kNameCol || col == kHARTEditControlParametersSizeCol || col == kCommentCol) {
        auto& box = *GridParamTextBox;
        // Text from an editor that is not over this cell belongs elsewhere, so it is dropped and
        // the row is neither added nor deleted.
        if (!IsTextBoxOnCell(grid, box)) {
            box.setVisible(false);
            return;
        }
        const std::string typed = box.text();
        const std::string trimmed = com::Trim(typed);
        // Case does not count as a change: "temp" typed over "TEMP" leaves everything as it was.
        const bool changed = !com::equalsNoCase(trimmed, com::Trim(grid.textMatrix(row, col)));
        if (col == kCommentCol && changed) {
            markModified();
            grid.setTextMatrix(row, kCommentCol, trimmed);
            UpdateParameterFromRow(oldName, oldName, row);
        } else if (col == kHARTEditControlParametersSizeCol && changed && IsSizeValid(grid, typed)) {
            if (used)
                return refuseParameterChange();
            markModified();
            // The cell is written before the update, which reads the size from the row.
            grid.setTextMatrix(row, kHARTEditControlParametersSizeCol, typed);
            UpdateParameterFromRow(oldName, oldName, row);
        } else if (col == kNameCol && changed && IsParameterNameUnique(grid, trimmed)) {
            if (used)
                return refuseParameterChange();
            markModified();
            // Here the document goes first, with both names passed along; an empty new name
            // removes the definition.
            UpdateParameterFromRow(oldName, trimmed, row);
            if (trimmed.empty()) {
                // Type and size go with the name, before IsRowEmpty looks at the row below.
                grid.setTextMatrix(row, kTypeCol, "");
                grid.setTextMatrix(row, kHARTEditControlParametersSizeCol, "");
            }
            grid.setTextMatrix(row, kNameCol, com::UCase(trimmed));
        }
        box.setVisible(false);
    } else if (col == kTypeCol) {
        auto& list = *GridParamComboBox;
        if (!IsComboBoxOnCell(grid, list)) {
            list.setVisible(false);
            return;
        }
        if (!com::equalsNoCase(list.text(), grid.textMatrix(row, kTypeCol))) {
            if (used)
                return refuseParameterChange();
            markModified();
            grid.setTextMatrix(row, kTypeCol, list.text());
            // ApplyDefaultSize fills only an empty cell, so the old type's size has to go first.
            // The update comes last, when type and size both fit the new choice.
            grid.setTextMatrix(row, kHARTEditControlParametersSizeCol, "");
            ApplyDefaultSize(grid);
            UpdateParameterFromRow(oldName, oldName, row);
        } else {
            ApplyDefaultSize(grid);
        }
        list.setVisible(false);
    }

    if (row == m_lParameterRowCount + 1) {
        // An unfinished new row stays in the grid only; the document gets it once the row is
        // complete.
        if (!IsRowComplete(grid, row) || m_lParameterRowCount >= kParameterRows)
            return;
        // With 4 data rows, row 5 now becomes the fifth. Counting it first makes the next two
        // calls draw its unchecked pictures and clear its marks, which AddParameterFromRow then
        // reads.
        ++m_lParameterRowCount;
        SetParameterCheckCell(row, kOpcCol, false);
        SetParameterCheckCell(row, kPersistentCol, false);
        AddParameterFromRow(row);
        LoadSaveControl1->LockUnlockSaveSaveAsButton(true);
        // Each added parameter takes up one empty row, so another is appended; deletion below does
        // the reverse.
        grid.setRows(grid.rows() + 1);
    } else if (IsRowEmpty(grid, row)) {
        // DeleteGridRow gets the count as it was before the deletion.
        DeleteGridRow(grid, row, m_lParameterRowCount);
        --m_lParameterRowCount;
        // With 5 data rows the count is now 4, so this passes row 6 and clears row 5, the former
        // last data row. The grid must not shrink before that, as row 6 is selected on the way.
        SetParameterCheckCell(m_lParameterRowCount + 2, kOpcCol, false);
        SetParameterCheckCell(m_lParameterRowCount + 2, kPersistentCol, false);
        LoadSaveControl1->LockUnlockSaveSaveAsButton(true);
        grid.setRows(grid.rows() - 1);
    }
}

void HARTEditControl::connectParameterHandlers() {
    connectHandler(MSFlexGridParameter->Click, &HARTEditControl::MSFlexGridParameter_Click);
    connectHandler(MSFlexGridParameter->MouseDown, &HARTEditControl::MSFlexGridParameter_MouseDown);
    connectHandler(MSFlexGridParameter->MouseUp, &HARTEditControl::MSFlexGridParameter_MouseUp);
    // Moving to another cell is itself the commit, so code that moves the current cell without
    // wanting one must raise m_bGridBusy.
    connectHandler(MSFlexGridParameter->LeaveCell, &HARTEditControl::CommitParameterCell);
    connectHandler(MSFlexGridParameter->Scroll, &HARTEditControl::MSFlexGridParameter_Scroll);
    connectHandler(GridParamTextBox->KeyPress, &HARTEditControl::GridParamTextBox_KeyPress);
    connectHandler(GridParamComboBox->Click, &HARTEditControl::GridParamComboBox_Click);
}

void HARTEditControl::MSFlexGridParameter_Click() {
    HandleGridClick(*MSFlexGridParameter, GridParamTextBox.get(), *GridParamComboBox, m_lParameterRowCount);
}

// Scroll tracking is off while the button is down, and MouseUp turns it on again.
void HARTEditControl::MSFlexGridParameter_MouseDown(int16_t button, int16_t, float x, float y) {
    auto& grid = *MSFlexGridParameter;
    grid.setScrollTrack(false);
    if (button == ui::UserInput::kLeftButton && (grid.col() == kOpcCol || grid.col() == kPersistentCol))
        ToggleParameterCheckCell(x, y);
}

void HARTEditControl::MSFlexGridParameter_MouseUp(int16_t, int16_t, float, float) {
    MSFlexGridParameter->setScrollTrack(true);
}

// The editors lie over a cell and do not move with it, so scrolling hides them. Nothing is
// committed here.
void HARTEditControl::MSFlexGridParameter_Scroll() {
    GridParamTextBox->setVisible(false);
    GridParamComboBox->setVisible(false);
}

// Enter commits without leaving the cell; other keys pass through unchanged.
void HARTEditControl::GridParamTextBox_KeyPress(int16_t& keyAscii) {
    if (keyAscii == kHARTEditControlParametersEnterKey)
        CommitParameterCell();
}

// Only fits the list to its cell; the choice is taken by CommitParameterCell.
void HARTEditControl::GridParamComboBox_Click() {
    GridParamComboBox->setWidth(static_cast<float>(MSFlexGridParameter->cellWidth()));
}

} // namespace FrameSmith
