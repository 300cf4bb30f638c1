// AlertSmithCtl: editing the grid's cells in place, with a combo box or text box laid over the
// cell and committed when the grid leaves the cell or gets the focus.
#include "AlertSmith/AlertSmithCtl.h"

#include "AlertLexicon/CXML_FDT.h"
#include "AlertLexicon/CXML_MessageEntry.h"
#include "common/ValueTexts.h"
#include "ui/Font.h"

#include "com/Conversions.h"
#include "os/MessageLoop.h"

namespace AlertSmith {

namespace {

// Lays one of five editors over the grid's current cell and writes the accepted text back to three
// places: the cell, the document's entry and, if that row is current, the entry frame. A key press
// or double-click opens the editor, and the shared edit row and column remember which cell it
// belongs to. Leaving the cell or giving the grid the focus commits, so the editor keys mostly
// just move the focus. A refused value keeps the editor open with its row and column intact; any
// other commit that runs to its end hides the editors and resets both to -1.
constexpr int16_t kEscape = 27;
constexpr int16_t kEnter = 13;
constexpr int16_t kDown = 40;
constexpr int16_t kUp = 38;
constexpr int16_t kSpace = 32;
constexpr int32_t kCaretAtEnd = 1000;

// The editor's text and caret, whichever kind it is.
void putEditorText(ui::Control& editor, const std::string& text, int32_t caret) {
    if (auto* box = dynamic_cast<ui::TextBox*>(&editor)) {
        box->setText(text);
        box->setSelStart(caret);
    } else if (auto* list = dynamic_cast<ui::ComboBox*>(&editor)) {
        list->setText(text);
    }
}

// A whole number typed into a cell as the user means it: "7,5" is no 75, "3.5" no 4, "1e1" 10.
std::optional<long> typedWholeNumber(const std::string& text) {
    // The bounds are the 32-bit range, whose whole numbers a double holds exactly, so the
    // conversion below rounds nothing.
    const auto typed = controls::ValueOfTypedWholeNumber(text, INT32_MIN, INT32_MAX);
    if (!typed)
        return std::nullopt;
    return static_cast<long>(com::CDbl(typed.value));
}

} // namespace

void AlertSmithCtl::connectCellHandlers() {
    connectHandler(FlexGridTexts->DblClick, &AlertSmithCtl::FlexGridTexts_DblClick);
    connectHandler(FlexGridTexts->KeyPress, &AlertSmithCtl::FlexGridTexts_KeyPress);
    // LeaveCell and GotFocus both commit, and either may come when no editor is open;
    // CommitCellEdit has to bear being called at such times.
    connectHandler(FlexGridTexts->LeaveCell, &AlertSmithCtl::CommitCellEdit);
    connectHandler(FlexGridTexts->GotFocus, &AlertSmithCtl::CommitCellEdit);
    connectHandler(cmbByteEdit->KeyDown, &AlertSmithCtl::Editor_KeyDown);
    connectHandler(cmbLogicEdit->KeyDown, &AlertSmithCtl::Editor_KeyDown);
    connectHandler(cmbClassEdit->KeyDown, &AlertSmithCtl::Editor_KeyDown);
    connectHandler(txtTextEdit->KeyDown, &AlertSmithCtl::Editor_KeyDown);
}

void AlertSmithCtl::FlexGridTexts_DblClick() {
    reported([&] {
        auto& grid = *FlexGridTexts;
        const int32_t row = grid.mouseRow();
        // Row 0 is the header and the last row is the empty one kept for the next insert. With
        // three entries the grid has five rows, and only rows 1 to 3 open an editor.
        if (row <= 0 || row >= grid.rows() - 1)
            return;
        // The click before the double-click put the cursor on the marker column; the second
        // press lies on the cell the user means.
        grid.setRow(row);
        grid.setCol(grid.mouseCol());
        OpenCellEditor(kSpace);
    });
}

void AlertSmithCtl::FlexGridTexts_KeyPress(int16_t& keyAscii) {
    reported([&] { OpenCellEditor(keyAscii); });
}

void AlertSmithCtl::Editor_KeyDown(int16_t& keyCode, int16_t) {
    reported([&] { HandleEditorKey(keyCode); });
}

// The key code decides what the editor starts with, and the grid's current column decides which
// editor opens. Column 0, the marker, and column 6, the interpretation, have none, so the call
// returns there without touching the edit row and column.
void AlertSmithCtl::OpenCellEditor(int16_t keyCode) {
    auto& grid = *FlexGridTexts;
    std::shared_ptr<ui::Control> editor;
    switch (grid.col()) {
    case 1: editor = cmbByteEdit; break;
    case 2: editor = txtBitEdit; break;
    case 3: editor = cmbLogicEdit; break;
    case 4: editor = cmbClassEdit; break;
    case 5: editor = txtTextEdit; break;
    default: return;
    }
    // The commit writes to this remembered cell and not to the grid's cursor, which may have moved
    // on by then.
    m_lEditRow = grid.row();
    m_lEditCol = grid.col();
    editor->font()->setName(grid.font()->name());
    editor->font()->setSize(grid.font()->size());
    // A printable key replaces the cell's text: pressing 7 opens the editor with "7" and the caret
    // behind it. Space, Enter and other codes from 0 to 32 keep the old text for editing, which is
    // why the double-click passes kSpace.
    if (keyCode > kSpace || keyCode < 0)
        putEditorText(*editor, std::string(1, static_cast<char>(keyCode)), 1);
    else
        putEditorText(*editor, grid.text(), kCaretAtEnd);
    // The cell's position counts from the grid's corner, so the grid's own position is added to
    // it.
    editor->Move(grid.left() + static_cast<float>(grid.cellLeft()), grid.top() + static_cast<float>(grid.cellTop()),
                 static_cast<float>(grid.cellWidth()), static_cast<float>(grid.cellHeight()));
    editor->setVisible(true);
    // The editor must be visible before it can take the focus. A failure to focus is swallowed and
    // leaves the editor open.
    com::trap([&] { editor->SetFocus(); });
}

void AlertSmithCtl::HandleEditorKey(int16_t keyCode) {
    auto& grid = *FlexGridTexts;
    switch (keyCode) {
    case kEscape:
        // The editors are hidden before the focus moves. The GotFocus commit then finds none
        // visible and the typed text is dropped; in the other order it would be stored.
        HideCellEditors();
        grid.SetFocus();
        break;
    case kEnter: grid.SetFocus(); break;
    case kDown:
        grid.SetFocus();
        // Pending events, the commit among them, run before the row changes, so the edit is
        // settled while its own row is still the grid's row.
        os::MessageLoop::current().doEvents();
        if (grid.row() < grid.rows() - 1)
            grid.setRow(grid.row() + 1);
        break;
    case kUp:
        grid.SetFocus();
        os::MessageLoop::current().doEvents();
        // Moving up stops at the first row below the fixed ones, so the cursor never enters the
        // header.
        if (grid.row() > grid.fixedRows())
            grid.setRow(grid.row() - 1);
        break;
    default: break;
    }
}

std::string AlertSmithCtl::AllowedValuesMessage() const {
    // The column is -1 while no cell is being edited. The header is then not read and the result
    // is empty, which ReportError shows as nothing.
    const std::string header = m_lEditCol >= 0 ? FlexGridTexts->textMatrix(0, m_lEditCol) : std::string();
    const std::string head = m_strAllowedColumnText + std::to_string(m_lEditCol) + " (" + header + ")\r\n";
    switch (m_lEditCol) {
    case 1: return head + m_strAllowedValuesText + "0-24\r\n";
    case 2: return head + m_strAllowedValuesText + "0-255\r\n";
    case 3: return head + m_strAllowedValuesText + "+, -\r\n";
    case 4: return head + m_strAllowedValuesText + "Error, Warning, Info\r\n";
    case 5: return head + m_strTextRequiredText + "\r\n";
    default: return {};
    }
}

void AlertSmithCtl::HideCellEditors() {
    for (const auto& editor : std::initializer_list<std::shared_ptr<ui::Control>>{cmbByteEdit, txtBitEdit, cmbLogicEdit, cmbClassEdit, txtTextEdit})
        editor->setVisible(false);
    // With -1 here EntryAt finds no entry, so a late commit can't reach the row edited before.
    m_lEditRow = -1;
    m_lEditCol = -1;
}

bool AlertSmithCtl::AnyCellEditorVisible() const {
    return cmbByteEdit->visible() || txtBitEdit->visible() || cmbLogicEdit->visible() || cmbClassEdit->visible() ||
           txtTextEdit->visible();
}

void AlertSmithCtl::CommitCellEdit() {
    if (!AnyCellEditorVisible()) {
        HideCellEditors();
        return;
    }
    // The entry of the row the editor was opened on, whatever row is current now.
    const auto entry = EntryAt(m_lEditRow);
    if (!entry)
        return;
    // Returning through this lambda skips the HideCellEditors at the end of the step, so the user
    // can correct the value in the same cell.
    const auto refuse = [&](ui::Control& editor) {
        ReportError(AllowedValuesMessage());
        com::trap([&] { editor.SetFocus(); });
    };
    // The entry frame shows the entry only while its row is current.
    const bool frameFollows = m_lEditRow == m_lCurrentRow;
    auto& grid = *FlexGridTexts;
    const auto failure = com::trap([&] {
        if (cmbByteEdit->visible()) {
            const auto value = typedWholeNumber(cmbByteEdit->text());
            // Text that is no whole number is replaced by "0" before the refusal, while a number
            // out of range, such as 25, stays in the box to be corrected.
            if (!value) {
                cmbByteEdit->setText("0");
                return refuse(*cmbByteEdit);
            }
            if (*value < 0 || *value > kLastByte)
                return refuse(*cmbByteEdit);
            grid.setTextMatrix(m_lEditRow, m_lEditCol, std::to_string(*value));
            if (frameFollows)
                cmbByte->setText(std::to_string(*value));
            entry->byteIndex(static_cast<int16_t>(*value));
            m_bDocumentModified = true;
        } else if (txtBitEdit->visible() && entry->byteInterpretation() == AlertLexicon::fdt_bit) {
            // Only a bit entry has an editable value. For an integer entry no branch applies, and
            // the editor closes with nothing stored.
            const auto value = typedWholeNumber(txtBitEdit->text());
            if (!value) {
                txtBitEdit->setText("");
                return refuse(*txtBitEdit);
            }
            if (*value < 0 || *value > 255)
                return refuse(*txtBitEdit);
            grid.setTextMatrix(m_lEditRow, m_lEditCol, std::to_string(*value));
            // The Change this raises also sets the eight bit boxes, so the frame needs no further
            // update.
            if (frameFollows)
                byteValue->setText(std::to_string(*value));
            entry->byteValue(static_cast<int16_t>(*value));
            entry->byteInterpretation(AlertLexicon::fdt_bit);
            m_bDocumentModified = true;
        } else if (cmbLogicEdit->visible()) {
            const std::string logic = cmbLogicEdit->text();
            // The comparison is exact: "+ " with a trailing blank is refused and reset to "+".
            if (logic != "+" && logic != "-") {
                cmbLogicEdit->setText("+");
                return refuse(*cmbLogicEdit);
            }
            grid.setTextMatrix(m_lEditRow, m_lEditCol, logic);
            if (frameFollows) {
                if (logic == "+")
                    OptionPositive->setValue(true);
                else
                    OptionNegative->setValue(true);
            }
            entry->highIsAlarm(logic == "+");
            m_bDocumentModified = true;
        } else if (cmbClassEdit->visible()) {
            const std::string caption = cmbClassEdit->text();
            // These are fixed English words compared with case, so "error" is refused.
            // ClassFromCaption is reached only with one of the three.
            if (caption != "Error" && caption != "Warning" && caption != "Info") {
                cmbClassEdit->setText("Error");
                return refuse(*cmbClassEdit);
            }
            grid.setTextMatrix(m_lEditRow, m_lEditCol, caption);
            if (frameFollows)
                cmbClass->setText(caption);
            entry->classification(static_cast<AlertLexicon::Fdt_classification>(ClassFromCaption(caption)));
            m_bDocumentModified = true;
        } else if (txtTextEdit->visible()) {
            const std::string message = txtTextEdit->text();
            if (message.empty())
                return refuse(*txtTextEdit);
            grid.setTextMatrix(m_lEditRow, m_lEditCol, message);
            if (frameFollows)
                txtText->setText(message);
            entry->messageText(message);
            m_bDocumentModified = true;
        }
        HideCellEditors();
    });
    // An error closes the editor, unlike a refused value, which keeps it open.
    if (failure) {
        ReportError(errorText(*failure));
        HideCellEditors();
    }
}

} // namespace AlertSmith
