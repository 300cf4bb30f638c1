// In-place editing: which value cell opens the text editor, the commit of a typed value through
// its data type's filter, the change mark, the colours of the value column, the grid's keys and
// the kernel's lock events.
#include "PandevControls/ListControl/ListControl.h"

#include "controls/common/ValueTexts.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Trace.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmVariable.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "os/Locale.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessageService.h"
#include "services/PandevTables/Server.h"
#include "services/PandevTables/TableEntry.h"
#include "ui/Picture.h"
#include "ui/ButtonControl.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/TextBox.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <optional>

namespace PandevControls {

namespace {

constexpr int16_t kListControlEditingEnter = 13;
constexpr int16_t kListControlEditingLeftButton = 1;
// The grid's key handler tests the range from 37 to 40, so 39, the right arrow, is covered without
// a constant of its own.
constexpr int16_t kArrowLeft = 37;
constexpr int16_t kArrowUp = 38;
constexpr long kListControlEditingCommunicationSetState = 6;
constexpr int16_t kArrowDown = 40;

// Runs a walk of the page over the grid with the cell events held off, and lets them in again on
// every way out.
class CellEventGuard {
public:
    explicit CellEventGuard(bool& flag) : m_flag(flag), m_previous(flag) { m_flag = true; }
    // Puts back the value found, not false, because guards nest: HandleCellClick holds one while
    // commitCodeTableInput reaches CodeTableInput_Validate, which takes a second. If the inner
    // guard cleared the flag, the rest of the outer walk would run with the cell events live.
    ~CellEventGuard() { m_flag = m_previous; }
    CellEventGuard(const CellEventGuard&) = delete;
    CellEventGuard& operator=(const CellEventGuard&) = delete;

private:
    bool& m_flag;
    bool m_previous;
};

} // namespace

// Reached from a mouse release and from Enter in the value column. It sorts on a header click;
// otherwise it remembers the cell, takes over a code-table list still open, and opens the editor
// that fits the parameter of the current row. The guard keeps the cell changes made here from
// coming back through VariableTable_LeaveCell as a commit.
void ListControl::HandleCellClick() {
    CellEventGuard guard(m_bSuppressCellEvents);
    auto& grid = *VariableTable;
    // The negative y changes nothing and returns what the last left press on the grid found.
    if (IsHeaderRow(-1)) {
        sortByColumn(grid.mouseCol());
        return;
    }
    if (grid.row() < 1)
        return;
    // Done before the lock test, so a cell picked in a locked data set can still be restored after
    // a recolouring.
    RememberPosition();
    if (m_bDataSetIsLocked)
        return;
    commitCodeTableInput();
    if (grid.col() != kValueCol)
        return;
    com::trap([&] {
        auto& list = parameterList();
        const std::string name = CoreParameterName(grid.textMatrix(grid.row(), kNameCol));
        const auto parameter = list.GetParameterByName(name);
        if (!parameter)
            return;
        const auto variable = parameter->DtmVariable();
        if (!variable || !variable->Value())
            return;
        // This parameter loses its write access just before the test below, so a click takes the
        // read-only branch whatever access the variable came with.
        if (name == "EXTENDED_CMD_NUM")
            variable->Value()->setWriteAccess(false);
        if (!variable->Value()->writeAccess()) {
            // The text box is still placed and filled for a read-only value, but it stays hidden
            // and disabled and gets no focus.
            ShowTextInput(false);
            return;
        }
        grid.setCol(kValueCol);
        // The code table is asked first, so a parameter with a table gets the list whatever its
        // data type is; the type decides only between the calendar and the text box.
        if (parameter->tableCode() != 0)
            ShowCodeTableInput(parameter->tableCode());
        else if (list.GetTypeByName(name) == fdt::fdt_date)
            ShowDateInput();
        else
            ShowTextInput(true);
    });
}

// The editors are not children of the grid, so the cell's offset is added to those of the grid and
// of the frame. A cell that runs past the right edge gets a cut width: in a grid 5000 wide, a cell
// at 3000 that is 2500 wide ends at 5500, so the editor is 5000 - 3000 - 200 = 1800 wide. At 1500
// wide the cell fits and the editor takes its full width.
void ListControl::placeEditor(ui::Control& editor) {
    auto& grid = *VariableTable;
    const float left = Frame1->left() + grid.left() + grid.cellLeft();
    const float top = Frame1->top() + grid.top() + grid.cellTop();
    const float width = grid.width() >= grid.cellLeft() + grid.cellWidth()
                            ? static_cast<float>(grid.cellWidth())
                            : grid.width() - grid.cellLeft() - 200;
    editor.Move(left, top, width, static_cast<float>(grid.cellHeight()));
}

// Works on the grid's current cell, so the caller must have set row and column. The focus comes
// last, when the box is already visible and enabled.
void ListControl::ShowTextInput(bool show) {
    auto& grid = *VariableTable;
    placeEditor(*TextInput);
    TextInput->setText(grid.text());
    TextInput->setVisible(show);
    TextInput->setEnabled(show);
    if (show)
        TextInput->SetFocus();
}

void ListControl::ShowCodeTableInput(int16_t tableId) {
    auto& grid = *VariableTable;
    placeEditor(*CodeTableInput);
    CodeTableInput->Clear();
    // The collection counts from 1. Without a table the list has no entries and shows just the
    // cell's present text, which is set after the list has been cleared and filled.
    if (const auto table = GetCodeTable(tableId))
        for (long i = 1; i <= table->Count(); ++i)
            CodeTableInput->AddItem(table->Item(i)->Text());
    CodeTableInput->setText(grid.text());
    CodeTableInput->setVisible(true);
    CodeTableInput->SetFocus();
}

void ListControl::ShowDateInput() {
    auto& grid = *VariableTable;
    // Only the corner follows the cell; the calendar keeps its own width and height, as a month
    // does not fit into a cell.
    DateInput->Move(Frame1->left() + grid.left() + grid.cellLeft(), Frame1->top() + grid.top() + grid.cellTop(),
                    DateInput->width(), DateInput->height());
    DateInput->setVisible(true);
    DateInput->SetFocus();
}

// Enter (a key press) and the up and down arrows (key downs) take the chosen text and move on;
// no other key reaches the list, whose texts are the only values.
void ListControl::CodeTableInput_KeyPress(int16_t& key) {
    if (key == kListControlEditingEnter)
        closeCodeTableInput(key);
    else
        key = 0;
}

void ListControl::CodeTableInput_KeyDown(int16_t& keyCode, int16_t) {
    if (keyCode == kArrowUp || keyCode == kArrowDown)
        closeCodeTableInput(keyCode);
}

// The text is committed before MoveCellByKey runs, because CodeTableInput_Validate writes into the
// current cell; after the move it would land in the neighbouring one. With the list already hidden
// the key just moves the cell.
void ListControl::closeCodeTableInput(int16_t& key) {
    if (CodeTableInput->visible()) {
        bool cancel = false;
        CodeTableInput_Validate(cancel);
        CodeTableInput->setVisible(false);
        VariableTable->SetFocus();
    }
    MoveCellByKey(key);
}

// Both VariableTable_LeaveCell and HandleCellClick call this. Whichever comes first hides the
// list, so the second call returns at once and does not write the old choice into the newly
// entered cell.
void ListControl::commitCodeTableInput() {
    if (!CodeTableInput->visible())
        return;
    // Only on the cell it was opened on: the list stands over it.
    if (VariableTable->col() == kValueCol) {
        bool cancel = false;
        CodeTableInput_Validate(cancel);
    }
    CodeTableInput->setVisible(false);
}

// Leaves the cancel flag alone: a choice from the list is taken without the type filter that typed
// text goes through.
void ListControl::CodeTableInput_Validate(bool&) {
    CellEventGuard guard(m_bSuppressCellEvents);
    VariableTable->setText(CodeTableInput->text());
    MarkIfChanged(CodeTableInput->text());
}

void ListControl::DateInput_KeyPress(int16_t& key) {
    if (key == kListControlEditingEnter)
        closeDateInput(key);
}

void ListControl::DateInput_KeyDown(int16_t& keyCode, int16_t) {
    if (keyCode == kArrowUp || keyCode == kArrowDown)
        closeDateInput(keyCode);
}

// The cell keeps its date: only a click takes a new one. A text that is no date closes the
// calendar and stays as it is.
void ListControl::closeDateInput(int16_t& key) {
    if (DateInput->visible()) {
        std::optional<com::Date> shown;
        // A text that is no date makes CDate raise; the trap swallows that and leaves the optional
        // empty, which selects the branch that merely hides the calendar.
        com::trap([&] { shown = com::CDate(com::Variant(VariableTable->text())); });
        if (shown)
            DateInput_DateClick(*shown);
        else
            DateInput->setVisible(false);
        VariableTable->SetFocus();
    }
    MoveCellByKey(key);
}

void ListControl::DateInput_DateClick(com::Date date) {
    CellEventGuard guard(m_bSuppressCellEvents);
    DateInput->setVisible(false);
    auto& grid = *VariableTable;
    // The cell keeps its date; the data set and the packers refuse the other dates HART lacks.
    if (const auto refusal = controls::DayBefore1900Refusal(date); !refusal.empty()) {
        const std::string name = CoreParameterName(grid.textMatrix(grid.row(), kNameCol));
        m_objUserMessageService->ShowError(text(kInputErrorText) + " " + name + ": " + refusal, "");
        grid.SetFocus();
        return;
    }
    grid.setCol(kValueCol);
    grid.setText(os::Locale::current().shortDateText(date));
    // The comparison is between texts, so the mark is set from the cell's short date text and not
    // from the date itself.
    MarkIfChanged(grid.text());
    grid.SetFocus();
}

// Flips a box only when the point lies inside its picture, which is taken as centred in the cell
// and as high as it is wide. With a cell at left 1000, 600 wide, and a picture width of 200, the
// centre is 1300 and x must lie strictly between 1200 and 1400; exactly 1200 is a miss.
void ListControl::FlipCheckAtPoint(float x, float y) {
    auto& grid = *VariableTable;
    const auto& picture = grid.cellPicture();
    auto* flags = record(grid.row());
    if (!picture || !flags)
        return;
    const float half = static_cast<float>(picture->widthHimetric()) / 2;
    const float cx = static_cast<float>(grid.cellLeft()) + static_cast<float>(grid.cellWidth()) / 2;
    const float cy = static_cast<float>(grid.cellTop()) + static_cast<float>(grid.cellHeight()) / 2;
    if (x <= cx - half || x >= cx + half || y <= cy - half || y >= cy + half)
        return;
    const int32_t col = grid.col();
    // The final false stands for a column without a box. VariableTable_MouseUp lets just the three
    // box columns through, so it does not come up from there.
    const bool current = col == kSelectCol ? flags->selected : col == kPersistentCol ? flags->persistent
                                                             : col == kOpcCol        ? flags->opc
                                                                                     : false;
    SetCheckCell(grid.row(), col, !current);
}

void ListControl::commitTextInput(bool& cancel) {
    // Refusal is the starting point: the flag is cleared as the last step of the trapped block, so
    // a failure anywhere before it leaves the commit cancelled.
    cancel = true;
    CellEventGuard guard(m_bSuppressCellEvents);
    auto& grid = *VariableTable;
    const int32_t row = grid.row();
    const std::string old = grid.textMatrix(row, kValueCol);
    const auto failure = com::trap([&] {
        const std::string name = CoreParameterName(grid.textMatrix(row, kNameCol));
        const auto parameter = parameterList().GetParameterByName(name);
        if (!parameter)
            com::raise(com::err::ObjectNotSet, "ListControl");
        const auto type = PandevDtm::GetVariableDataType(parameter->DtmVariable());
        const std::string typed = TextInput->text();
        std::string accepted = typed;
        // A number the field cannot hold is refused here, naming the field and why, rather than
        // written later as another number; an empty text is no number either.
        const bool number = type == fdt::fdt_byte || type == fdt::fdt_float || type == fdt::fdt_unsigned;
        if (number)
            if (const auto value = controls::ValueOfTypedText(type, typed, parameter->size()); !value)
                com::raise(com::err::TypeMismatch, "ListControl", name + ": " + value.refusal);
        // An empty text of a type that is not a number skips the filter and is stored empty.
        if (!typed.empty())
            accepted = com::CStr(controls::FilterValueText(type, com::Variant(typed)));
        grid.setTextMatrix(row, kValueCol, accepted);
        // MarkIfChanged reads the row and sets the font of the current cell, so the edited cell
        // has to be made current first.
        grid.setRow(row);
        grid.setCol(kValueCol);
        MarkIfChanged(accepted);
        cancel = false;
    });
    if (failure) {
        grid.setTextMatrix(row, kValueCol, old);
        // The refusal raised above has the form "name: reason". A description with ": " in it is
        // shown to the user; without it only the general input error text appears.
        const bool named = failure->description().find(": ") != std::string::npos;
        m_objUserMessageService->ShowError(text(kInputErrorText) + (named ? " " + failure->description() : ""), "");
    }
}

// Sets or clears the change mark of the current cell. The underline is the mark itself:
// writeSelectedRows, HasChangedValues and askedOfRows read it back from the grid. Typing the old
// text again removes it, but the match is by characters, so "12.5" against a shown "12.50" counts
// as changed.
void ListControl::MarkIfChanged(const std::string& newText) {
    auto& grid = *VariableTable;
    const std::string name = CoreParameterName(grid.textMatrix(grid.row(), kNameCol));
    const com::Variant current = parameterList().GetValueByName(name);
    std::string currentText;
    // If the data set's value cannot be turned into text, currentText stays empty and a text that
    // is not empty counts as changed.
    com::trap([&] {
        currentText = shownText(name, current, [&](const com::Variant& shown) {
            const auto parameter = parameterList().GetParameterByName(name);
            return parameter && parameter->tableCode() != 0 ? codeText(parameter->tableCode(), shown, name)
                                                            : com::CStr(ValueText(shown, name));
        });
    });
    const bool changed = newText != currentText;
    grid.setCellFontUnderline(changed);
    // The colour is only a hint: RecolourValues paints over it, while the underline stays until
    // the mark is set anew.
    grid.setCellForeColor(changed ? ui::kColorHighlight : ui::kColorWindowText);
}

// The font can be read only for the current cell, so the walk moves it and stops at the first
// marked row. The old cell is not restored; a caller that needs it must do so.
bool ListControl::HasChangedValues() {
    auto& grid = *VariableTable;
    CellEventGuard guard(m_bSuppressCellEvents);
    bool changed = false;
    grid.setCol(kValueCol);
    for (int32_t r = 1; r < grid.rows() && !changed; ++r) {
        grid.setRow(r);
        changed = grid.cellFontUnderline();
    }
    return changed;
}

// Whether a row's value may be written, as the fill found it.
bool ListControl::writableRow(int32_t row) {
    const auto* parameter = rowParameter(row);
    return parameter && parameter->writable;
}

bool ListControl::valuesEditable() { return userLevel() == PandevDtm::FunctionManagerUserLevel::planningEngineer; }

int32_t ListControl::valueColour(bool editable, bool writable) {
    return editable && writable ? ui::kColorWindowText : ui::kColorGrayText;
}

void ListControl::RecolourValues() {
    auto& grid = *VariableTable;
    CellEventGuard guard(m_bSuppressCellEvents);
    grid.setRedraw(false);
    const bool editable = valuesEditable();
    // Trapped so that a failure during the walk cannot leave the grid with its redraw switched
    // off.
    com::trap([&] {
        grid.setCol(kValueCol);
        for (int32_t r = 1; r < grid.rows(); ++r) {
            grid.setRow(r);
            grid.setCellForeColor(valueColour(editable, writableRow(r)));
        }
    });
    grid.setRedraw(true);
    // The walk has left the current cell on the last row, so the remembered one is put back.
    RestorePosition();
}

void ListControl::showColouredParameters() {
    if (!Showparameter(true)) {
        RecolourValues();
        return;
    }
    CellEventGuard guard(m_bSuppressCellEvents);
    // The current cell goes where the recolouring walk leaves it: the last row's value.
    auto& grid = *VariableTable;
    com::trap([&] {
        grid.setCol(kValueCol);
        grid.setRow(grid.rows() - 1);
    });
    // Does nothing while no cell has been remembered yet; the current cell then stays on the last
    // row, where the lines above put it.
    RestorePosition();
}

void ListControl::VariableTable_KeyDown(int16_t& keyCode, int16_t) {
    if (keyCode >= kArrowLeft && keyCode <= kArrowDown)
        MoveCellByKey(keyCode);
}

void ListControl::VariableTable_KeyPress(int16_t& key) {
    if (key != kListControlEditingEnter)
        return;
    if (VariableTable->col() == kValueCol) {
        HandleCellClick();
        return;
    }
    MoveCellByKey(key);
}

void ListControl::VariableTable_MouseUp(int16_t button, int16_t, float x, float y) {
    if (button == kListControlEditingLeftButton) {
        if (m_bDataSetIsLocked)
            return;
        const int32_t col = VariableTable->col();
        const bool online = m_objPlinthDtm->State() == kListControlEditingCommunicationSetState;
        bool admin = false;
        // If the DTM is already gone, admin stays false and the persistent and OPC boxes cannot be
        // flipped.
        if (const auto dtm = m_objDtm.lock())
            admin = dtm->IsService(PandevDtm::ServiceType::adminSupport);
        if ((col == kSelectCol && online) || ((col == kPersistentCol || col == kOpcCol) && admin)) {
            CellEventGuard guard(m_bSuppressCellEvents);
            FlipCheckAtPoint(x, y);
        }
    }
    // Also runs after a box was flipped: it remembers the cell, and opens no editor because the
    // column is not the value column.
    HandleCellClick();
}

// The grid raises this before the current cell changes, so an open editor's text still goes into
// the cell it was opened on. The cancel result is not used: a refused text has already been
// reported and replaced by the old one, and the move goes on.
void ListControl::VariableTable_LeaveCell() {
    if (m_bSuppressCellEvents)
        return;
    CellEventGuard guard(m_bSuppressCellEvents);
    if (VariableTable->col() == kValueCol && TextInput->visible()) {
        bool cancel = false;
        commitTextInput(cancel);
    }
    commitCodeTableInput();
}

void ListControl::TextInput_KeyPress(int16_t& key) {
    if (key != kListControlEditingEnter || !TextInput->visible())
        return;
    bool cancel = false;
    commitTextInput(cancel);
    key = 0;
    // Giving the focus back takes it from the text box, and TextInput_LostFocus then hides the
    // box. This happens for a refused text too.
    VariableTable->SetFocus();
}

void ListControl::TextInput_LostFocus() { TextInput->setVisible(false); }

void ListControl::TextInput_Validate(bool& cancel) { commitTextInput(cancel); }

void ListControl::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    if (!m_bPageReady)
        return;
    m_bDataSetIsLocked = true;
    buttonBar()->StatusText(text(kLockedByText) + " " + userName);
    buttonBar()->DisableOK();
    buttonBar()->DisableApply();
}

void ListControl::m_objPlinthDtm_UnlockDataSet(const std::string&) {
    if (!m_bPageReady)
        return;
    // The flag is tested after this call and not before, so the buttons come back only if the data
    // set is no longer marked as locked and the user is a planning engineer.
    lockDataSet();
    if (m_bDataSetIsLocked || userLevel() != PandevDtm::FunctionManagerUserLevel::planningEngineer)
        return;
    buttonBar()->EnableApply();
    buttonBar()->DisableOK();
    buttonBar()->StatusText("");
}

} // namespace PandevControls
