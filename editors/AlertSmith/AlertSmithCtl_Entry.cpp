// AlertSmithCtl: the entry frame, which composes one status text entry and inserts it, replaces
// the current row's entry with it or deletes the current row; a click on a row loads its entry,
// a click on the Byte or Value header sorts the rows.
#include "AlertSmith/AlertSmithCtl.h"

#include "AlertLexicon/CXML_FDT.h"
#include "AlertLexicon/CXML_MessageEntry.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "common/ValueTexts.h"
#include "plinth/UserMessageService.h"
#include "plinth/ResourceServer.h"

#include "com/Conversions.h"

#include <algorithm>
#include <cstdint>

namespace AlertSmith {

namespace {

// Turns the entry frame's fields into a document entry and back, and keeps the grid's rows in step
// with the document. Field changes run through one check that enables Insert; Insert and Accept
// repeat it, build an entry from the frame, turn away duplicates and then update both document and
// grid. Grid row n shows entry n, counted from 1, and lookup, delete and sort all depend on that
// match. The current row ties the frame to one entry; 0 or less means none, and a delete or a sort
// clears it because the rows then show other entries.
constexpr const char* kAlertSmithCtlEntryMarker = "->";
constexpr int16_t kBackspace = 8;

bool IsBackspaceKey(int16_t key) { return key == kBackspace; }
bool IsClipboardKey(int16_t key) { return key == 3 || key == 22 || key == 24; }
bool IsEditingKey(int16_t key) { return IsBackspaceKey(key) || IsClipboardKey(key); }
bool IsDigitKey(int16_t key) { return key >= '0' && key <= '9'; }

// A whole number of a cell or field as the user means it ("7,5" is no 75, "3.5" no 4); nothing
// for any other text.
std::optional<long> wholeNumber(const std::string& text) {
    // Empty text gives no value here, so callers can tell a blank field from a typed 0.
    const auto typed = controls::ValueOfTypedWholeNumber(text, INT32_MIN, INT32_MAX);
    if (!typed)
        return std::nullopt;
    return static_cast<long>(com::CDbl(typed.value));
}

} // namespace

void AlertSmithCtl::connectEntryHandlers() {
    connectHandler(OptionBit->Click, &AlertSmithCtl::EnableBitEntry);
    connectHandler(Option1ByteInteger->Click, &AlertSmithCtl::DisableBitEntry);
    connectHandler(Option2ByteInteger->Click, &AlertSmithCtl::DisableBitEntry);
    connectHandler(Option4ByteInteger->Click, &AlertSmithCtl::DisableBitEntry);
    // The toolkit raises a box's mouse-up before the click changes it: the click gives the
    // state after the click.
    for (const auto& box : bit)
        connectHandler(box->Click, &AlertSmithCtl::bit_Click);
    connectHandler(byteValue->Change, &AlertSmithCtl::byteValue_Change);
    connectHandler(byteValue->KeyPress, &AlertSmithCtl::byteValue_KeyPress);
    connectHandler(byteValue->KeyDown, &AlertSmithCtl::byteValue_KeyDown);
    // Typing in the byte box goes through its own handler, which strips non-digits before the
    // check; picking from the list needs only the check.
    connectHandler(cmbByte->Change, &AlertSmithCtl::cmbByte_Change);
    connectHandler(cmbByte->Click, &AlertSmithCtl::UpdateInsertButton);
    connectHandler(cmbClass->Change, &AlertSmithCtl::UpdateInsertButton);
    connectHandler(cmbClass->Click, &AlertSmithCtl::UpdateInsertButton);
    connectHandler(txtText->Change, &AlertSmithCtl::UpdateInsertButton);
    // The interpretation takes part in the Insert check.
    for (const auto& option : {OptionBit, Option1ByteInteger, Option2ByteInteger, Option4ByteInteger})
        connectHandler(option->Click, &AlertSmithCtl::UpdateInsertButton);
    connectHandler(cmdInsert->Click, &AlertSmithCtl::cmdInsert_Click);
    connectHandler(cmdAccept->Click, &AlertSmithCtl::cmdAccept_Click);
    connectHandler(cmdDeleteRow->Click, &AlertSmithCtl::cmdDeleteRow_Click);
    connectHandler(FlexGridTexts->Click, &AlertSmithCtl::FlexGridTexts_Click);
    connectHandler(FlexGridTexts->MouseUp, &AlertSmithCtl::FlexGridTexts_MouseUp);
}

void AlertSmithCtl::EnableBitEntry() {
    Frame3->setVisible(true);
    byteValue->setEnabled(true);
    for (const auto& box : bit)
        box->setEnabled(true);
}

// The value box is only disabled and keeps its text. insertCheckPasses still demands 0 to 255
// there for an integer entry, although that value is neither stored nor shown in the row.
void AlertSmithCtl::DisableBitEntry() {
    Frame3->setVisible(false);
    byteValue->setEnabled(false);
    for (const auto& box : bit)
        box->setEnabled(false);
}

void AlertSmithCtl::bit_Click() {
    // The boxes following the value box are no user's click.
    if (m_bFollowingValue)
        return;
    int value = 0;
    // Box i stands for bit i: with boxes 0 and 2 ticked the sum is 1 + 4 = 5. Writing "5" raises
    // byteValue_Change, which sets the boxes to the same state again.
    for (size_t i = 0; i < bit.size(); ++i)
        if (bit[i]->value() != 0)
            value += 1 << i;
    byteValue->setText(std::to_string(value));
}

void AlertSmithCtl::byteValue_Change() {
    const std::string& value = byteValue->text();
    if (const auto typed = wholeNumber(value)) {
        // Typing 300 becomes 255. The nested Change has by then set the boxes and the Insert
        // button, so this outer call has nothing left to do.
        if (*typed > 255) {
            // The Change this raises sets the boxes.
            byteValue->setText("255");
            return;
        }
        const long whole = *typed;
        if (whole >= 0) {
            // Setting a box can raise its Click. Without this flag, typing 5 over cleared boxes
            // would tick box 0 first, and bit_Click would then overwrite the text with 1.
            m_bFollowingValue = true;
            for (size_t i = 0; i < bit.size(); ++i)
                bit[i]->setValue((whole >> i) & 1 ? 1 : 0);
            m_bFollowingValue = false;
        }
    }
    // This also runs for empty or unreadable text, which leaves the boxes as they were but must
    // disable Insert.
    UpdateInsertButton();
}

void AlertSmithCtl::byteValue_KeyPress(int16_t& keyAscii) {
    // Setting the key to 0 discards it, so a minus sign or comma can't be typed. Pasted text gets
    // past this filter and is judged by wholeNumber when the value is read.
    if (!IsDigitKey(keyAscii) && !IsEditingKey(keyAscii))
        keyAscii = 0;
}

// The value box answers the same keys as the cell editors: Enter, Escape and the arrows hand the
// focus to the grid, and the arrows then also move its row.
void AlertSmithCtl::byteValue_KeyDown(int16_t& keyCode, int16_t) { HandleEditorKey(keyCode); }

void AlertSmithCtl::cmbByte_Change() {
    reported([&] {
        KeepDigitsOnly(*cmbByte);
        UpdateInsertButton();
    });
}

void AlertSmithCtl::KeepDigitsOnly(ui::ComboBox& box) {
    const std::string current = box.text();
    std::string digits;
    for (char c : current)
        if (c >= '0' && c <= '9')
            digits += c;
    // This return also ends the recursion: the setText below raises Change again, and that second
    // pass finds digits only.
    if (digits.size() == current.size())
        return;
    // The caret moves back by every character removed, wherever it stood.
    const int32_t caret = box.selStart() - static_cast<int32_t>(current.size() - digits.size());
    // "1a2" with the caret at 2 becomes "12" with the caret at 1. The text goes in first because
    // the caret position refers to the new text.
    box.setText(digits);
    box.setSelStart(std::max(caret, 0));
}

// This is the one gate for Insert and Accept, so what it lets through must be convertible by
// EntryFromFrame. Blank fields fail here because wholeNumber gives nothing for them.
bool AlertSmithCtl::insertCheckPasses() const {
    const auto byte = wholeNumber(cmbByte->text());
    if (!byte || *byte < 0 || *byte > kLastByte)
        return false;
    const auto value = wholeNumber(byteValue->text());
    if (!value || *value < 0 || *value > 255)
        return false;
    if (txtText->text().empty())
        return false;
    // A class can be typed as well as picked, so the text is compared and not the list position.
    const std::string& caption = cmbClass->text();
    if (caption != "Info" && caption != "Warning" && caption != "Error")
        return false;
    // An entry needs an interpretation: without one the saved entry could not be read back.
    return OptionBit->value() || Option1ByteInteger->value() || Option2ByteInteger->value() ||
           Option4ByteInteger->value();
}

void AlertSmithCtl::UpdateInsertButton() {
    reported([&] { cmdInsert->setEnabled(insertCheckPasses()); });
}

void AlertSmithCtl::MarkCurrentRow(bool on) {
    auto& grid = *FlexGridTexts;
    // Row 0 is the header and -1 the state before any choice; the upper bound guards against a row
    // number left over from a longer grid.
    if (m_lCurrentRow <= 0 || m_lCurrentRow >= grid.rows())
        return;
    grid.setTextMatrix(m_lCurrentRow, 0, on ? kAlertSmithCtlEntryMarker : "");
    // The cursor is parked on the marker column, where OpenCellEditor finds no editor. A key press
    // opens none until the user moves to another column.
    grid.setRow(m_lCurrentRow);
    grid.setCol(0);
}

void AlertSmithCtl::ForgetCurrentRow() {
    // The mark has to go first, since MarkCurrentRow finds the row through the field reset below.
    MarkCurrentRow(false);
    m_lCurrentRow = 0;
    cmdAccept->setEnabled(false);
    cmdDeleteRow->setEnabled(false);
}

std::shared_ptr<AlertLexicon::CXML_MessageEntry> AlertSmithCtl::EntryAt(int32_t row) const {
    const auto& entries = m_objFDT->MessageEntry();
    // The header, the unset row -1 and the empty last row all give null here, so callers test the
    // pointer and not the row number.
    if (row < 1 || row > entries->Count())
        return nullptr;
    return entries->Item(row);
}

// Value, byte, polarity and interpretation identify an entry; two that differ only in text or
// class are still duplicates. Positions count from 1, so an excluded position of 0 leaves out
// none. The warning is shown here, and callers only have to stop.
bool AlertSmithCtl::IsDuplicateEntry(const AlertLexicon::CXML_MessageEntry& candidate, long excluded) {
    long position = 0;
    for (const auto& entry : *m_objFDT->MessageEntry()) {
        ++position;
        if (position == excluded)
            continue;
        if (entry->byteValue() == candidate.byteValue() && entry->byteIndex() == candidate.byteIndex() &&
            entry->highIsAlarm() == candidate.highIsAlarm() &&
            entry->byteInterpretation() == candidate.byteInterpretation()) {
            m_objUserMessageService->ShowWarning(text(kDuplicateText), "");
            return true;
        }
    }
    return false;
}

std::shared_ptr<AlertLexicon::CXML_MessageEntry> AlertSmithCtl::EntryFromFrame() const {
    auto entry = std::make_shared<AlertLexicon::CXML_MessageEntry>();
    // The class as the approved text names it: a typed class has no list position.
    entry->classification(static_cast<AlertLexicon::Fdt_classification>(ClassFromCaption(cmbClass->text())));
    // The fallback to 0 isn't reached from Insert or Accept, because both run insertCheckPasses
    // first.
    entry->byteIndex(static_cast<int16_t>(wholeNumber(cmbByte->text()).value_or(0)));
    entry->highIsAlarm(OptionPositive->value());
    if (OptionBit->value()) {
        entry->byteInterpretation(AlertLexicon::fdt_bit);
        entry->byteValue(static_cast<int16_t>(wholeNumber(byteValue->text()).value_or(0)));
    } else if (Option1ByteInteger->value()) {
        // An integer entry is given no value and keeps the one a new entry starts with, whatever
        // the disabled value box shows.
        entry->byteInterpretation(AlertLexicon::fdt_oneByteInteger);
    } else if (Option2ByteInteger->value()) {
        entry->byteInterpretation(AlertLexicon::fdt_twoByteInteger);
    } else if (Option4ByteInteger->value()) {
        entry->byteInterpretation(AlertLexicon::fdt_fourByteInteger);
    }
    entry->messageText(txtText->text());
    return entry;
}

void AlertSmithCtl::WriteFrameRow(int32_t row) {
    auto& grid = *FlexGridTexts;
    grid.setTextMatrix(row, 1, cmbByte->text());
    grid.setTextMatrix(row, 2, OptionBit->value() ? byteValue->text() : std::string());
    grid.setTextMatrix(row, 3, OptionPositive->value() ? "+" : "-");
    grid.setTextMatrix(row, 4, cmbClass->text());
    grid.setTextMatrix(row, 5, txtText->text());
    // SortEntryRows reads this digit back and casts it to Fdt_byteInterpretation, so the digits
    // must match that enumeration's values. With no option chosen the cell keeps what it held.
    const char* interpretation = OptionBit->value()            ? "1"
                                 : Option1ByteInteger->value() ? "2"
                                 : Option2ByteInteger->value() ? "3"
                                 : Option4ByteInteger->value() ? "4"
                                                               : nullptr;
    if (interpretation)
        grid.setTextMatrix(row, 6, interpretation);
}

void AlertSmithCtl::cmdInsert_Click() {
    com::trap([&] {
        if (!insertCheckPasses())
            return;
        const auto entry = EntryFromFrame();
        // A new entry has no position of its own yet, so nothing is excluded from the comparison.
        if (IsDuplicateEntry(*entry, 0))
            return;
        m_objFDT->MessageEntry()->Add(entry);
        auto& grid = *FlexGridTexts;
        // The empty last row takes the entry. With three entries it is row 4, and the Add above
        // made the entry number 4, so row and position agree.
        const int32_t row = grid.rows() - 1;
        WriteFrameRow(row);
        grid.setRow(row);
        grid.setEnabled(true);
        // The old row must be unmarked before the field changes, or its marker would stay in the
        // grid.
        if (m_lCurrentRow > 0)
            MarkCurrentRow(false);
        m_lCurrentRow = row;
        MarkCurrentRow(true);
        if (grid.rows() > 1) {
            // The row just filled was the empty one, so a new one is needed for the next insert.
            AddTrailingRow();
            LoadSaveControl1->LockUnlockSaveSaveAsButton(true);
        }
        m_bDocumentModified = true;
    });
}

void AlertSmithCtl::cmdAccept_Click() {
    com::trap([&] {
        const auto stored = EntryAt(m_lCurrentRow);
        // Accept stores only what Insert would take.
        if (!stored || !insertCheckPasses())
            return;
        const auto candidate = EntryFromFrame();
        // The entry being replaced is left out; otherwise accepting a change of text or class
        // alone would be turned away as a duplicate of itself.
        if (IsDuplicateEntry(*candidate, m_lCurrentRow)) {
            // On a duplicate the frame goes back to the stored entry, which hasn't been changed at
            // this point.
            LoadRowIntoFrame(m_lCurrentRow);
            return;
        }
        // The values are copied into the stored entry, so its place in the collection and its grid
        // row stay the same.
        stored->byteIndex(candidate->byteIndex());
        stored->byteInterpretation(candidate->byteInterpretation());
        stored->byteValue(candidate->byteValue());
        stored->classification(candidate->classification());
        stored->highIsAlarm(candidate->highIsAlarm());
        stored->messageText(candidate->messageText());
        stored->size(candidate->size());
        WriteFrameRow(m_lCurrentRow);
        m_bDocumentModified = true;
        FlexGridTexts->setEnabled(true);
    });
}

void AlertSmithCtl::cmdDeleteRow_Click() {
    reported([&] {
        auto& grid = *FlexGridTexts;
        if (grid.rows() > 1 && m_lCurrentRow > 0 && EntryAt(m_lCurrentRow)) {
            // This also resets the edit row. A later commit could otherwise write into the entry
            // that moves up into the deleted place.
            HideCellEditors();
            // Document and grid drop the same number: after deleting row 2 of 4, the former row 3
            // is row 2 in both. The marker disappears with the row and needs no clearing.
            m_objFDT->MessageEntry()->Remove(m_lCurrentRow);
            grid.RemoveItem(m_lCurrentRow);
            // The row number now shows the next entry: no row is current until one is chosen.
            m_lCurrentRow = 0;
            cmdAccept->setEnabled(false);
            cmdDeleteRow->setEnabled(false);
        }
        m_bDocumentModified = true;
    });
}

void AlertSmithCtl::FlexGridTexts_Click() {
    com::trap([&] {
        if (m_lCurrentRow > 0)
            MarkCurrentRow(false);
        // A click on the header gives row 0: no row is marked, and LoadRowIntoFrame resets the
        // frame and disables Accept and Delete.
        m_lCurrentRow = FlexGridTexts->mouseRow();
        if (m_lCurrentRow > 0)
            MarkCurrentRow(true);
        LoadRowIntoFrame(m_lCurrentRow);
    });
}

void AlertSmithCtl::LoadRowIntoFrame(int32_t row) {
    const auto entry = FlexGridTexts->rows() >= 2 && row >= 1 ? EntryAt(row) : nullptr;
    // The header and the empty last row lead here. The frame gets its starting values, but with no
    // text the Insert check fails until the user types one.
    if (!entry) {
        cmdDeleteRow->setEnabled(false);
        cmdAccept->setEnabled(false);
        byteValue->setText("0");
        txtText->setText("");
        cmbByte->setText("0");
        OptionBit->setValue(true);
        OptionPositive->setValue(true);
        cmbClass->setListIndex(0);
        return;
    }
    cmdDeleteRow->setEnabled(true);
    cmdAccept->setEnabled(true);
    cmbByte->setText(std::to_string(entry->byteIndex()));
    byteValue->setText(std::to_string(entry->byteValue()));
    txtText->setText(entry->messageText());
    cmbClass->setListIndex(ClassListIndex(static_cast<int16_t>(entry->classification())));
    if (entry->highIsAlarm())
        OptionPositive->setValue(true);
    else
        OptionNegative->setValue(true);
    switch (entry->byteInterpretation()) {
    case AlertLexicon::fdt_oneByteInteger: Option1ByteInteger->setValue(true); break;
    case AlertLexicon::fdt_twoByteInteger: Option2ByteInteger->setValue(true); break;
    case AlertLexicon::fdt_fourByteInteger: Option4ByteInteger->setValue(true); break;
    // An entry with any other interpretation, or none set, is shown as a bit entry.
    default: OptionBit->setValue(true); break;
    }
}

void AlertSmithCtl::FlexGridTexts_MouseUp(int16_t, int16_t, float, float) {
    com::trap([&] {
        const auto& grid = *FlexGridTexts;
        // Only the Byte and Value headers sort; a mouse-up on another column or on an entry row is
        // ignored.
        if (grid.mouseRow() != 0 || (grid.mouseCol() != 1 && grid.mouseCol() != 2))
            return;
        SortEntryRows();
    });
}

void AlertSmithCtl::SortEntryRows() {
    auto& grid = *FlexGridTexts;
    // The rows move under the current row: none is current afterwards.
    ForgetCurrentRow();
    // An open editor belongs to a row number that will show another entry after the sort, so it is
    // closed without storing its text.
    HideCellEditors();
    grid.setVisible(false);
    // Each sort reverses the direction, and as the flag starts out false, the first one is
    // descending.
    m_bDescending = !m_bDescending;
    // The empty last row is left out. As many rows are written back as were read, so it stays at
    // the bottom.
    const int32_t last = grid.rows() - 1;
    std::vector<std::array<std::string, kColumns>> rows;
    for (int32_t row = 1; row < last; ++row) {
        std::array<std::string, kColumns> cells;
        // The marker column is copied too, which is harmless only because ForgetCurrentRow has
        // already cleared the marker.
        for (int32_t col = 0; col < kColumns; ++col)
            cells[col] = grid.textMatrix(row, col);
        rows.push_back(std::move(cells));
    }
    const bool descending = m_bDescending;
    // A row whose byte is no number goes last; an empty or non-numeric value counts as 0.
    std::stable_sort(rows.begin(), rows.end(), [descending](const auto& a, const auto& b) {
        const auto byteA = wholeNumber(a[1]);
        const auto byteB = wholeNumber(b[1]);
        // Two unreadable bytes compare as equal, as a strict ordering requires. The direction
        // plays no part here, so such rows go last either way.
        if (!byteA || !byteB)
            return byteA.has_value() && !byteB;
        const long valueA = wholeNumber(a[2]).value_or(0);
        const long valueB = wholeNumber(b[2]).value_or(0);
        // The byte decides first and the value only breaks ties, both in the same direction.
        // Ascending, the byte and value pairs (2,8), (0,4), (2,1) become (0,4), (2,1), (2,8).
        if (*byteA != *byteB)
            return descending ? *byteA > *byteB : *byteA < *byteB;
        return descending ? valueA > valueB : valueA < valueB;
    });
    grid.setTextMatrix(0, 0, descending ? ">" : "<");
    // The entries are rebuilt from the cells in sorted order, so whatever the sort should keep
    // must be in the grid; this is what column 6 carries the interpretation for.
    auto entries = std::make_shared<AlertLexicon::CXML_FDT::MessageEntryCollection::element_type>();
    int32_t row = 1;
    for (const auto& cells : rows) {
        for (int32_t col = 0; col < kColumns; ++col)
            grid.setTextMatrix(row, col, cells[col]);
        ++row;
        auto entry = std::make_shared<AlertLexicon::CXML_MessageEntry>();
        entry->byteIndex(static_cast<int16_t>(wholeNumber(cells[1]).value_or(0)));
        entry->classification(static_cast<AlertLexicon::Fdt_classification>(ClassFromCaption(cells[4])));
        entry->highIsAlarm(cells[3] == "+");
        entry->messageText(cells[5]);
        // A row without an interpretation keeps none rather than stopping the sort half-way.
        if (const auto interpretation = wholeNumber(cells[6]))
            entry->byteInterpretation(static_cast<AlertLexicon::Fdt_byteInterpretation>(*interpretation));
        // The Value cell of an integer entry is empty and is read as 0.
        entry->byteValue(static_cast<int16_t>(wholeNumber(cells[2]).value_or(0)));
        entries->Add(std::move(entry));
    }
    // The document takes the new collection only once it is complete. From here on row n is entry
    // n again, which EntryAt and the delete rely on.
    m_objFDT->MessageEntry(entries);
    grid.setVisible(true);
}

} // namespace AlertSmith
