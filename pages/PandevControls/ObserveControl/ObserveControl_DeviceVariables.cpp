// The frame of device variables with status: eight slots read with HART command 9, the codes the
// user chooses for them, and the unit table of each classification.
#include "PandevControls/ObserveControl/ObserveControl.h"

#include "core/device/ShownValue.h"

#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "core/device/DTMVariableAccess.h"
#include "core/hart/CommandGenerator.h"
#include "core/parameters/ParameterManager.h"
#include "PandevCommand/Fdt_entryPoint.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"

#include "ui/Font.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"

#include <array>
#include <charconv>

namespace PandevControls {

namespace {

// Table numbers passed to the table server: the names of variable codes, the classifications, and
// the two status fields cut out of the status value. Unit tables are missing here because
// GetUnitCodeTableName derives their numbers from the classification.
constexpr int32_t kCodeTable = 34;
constexpr int32_t kObserveControlDeviceVariablesClassificationTable = 21;
constexpr int32_t kProcessDataStatusTable = 996;
constexpr int32_t kLimitStatusTable = 997;
// The data set's variable names count the slots from 0 to 7, while the grid labels them Variable 1
// to Variable 8.
constexpr int32_t kSlots = 8;
// Two header rows come first, so slot 0 sits in row 2 and slot 7 in row 9.
constexpr int32_t kFirstSlotRow = 2;
// Used in two ways: compared with a table's answer to recognise a code without a text, and written
// into the status cells of a slot that has no reading.
constexpr const char* kNoText = "-/-";
// Closes the code list. Its first three characters are no number, so a slot cell holding this text
// makes ValidateVariableCodes refuse the read.
constexpr const char* kEnterCode = "Enter Variable Code";
constexpr const char* kInvalidCodes = "Please enter valid Variable code";

constexpr int32_t kCodeCol = 1;

// One grid column: top and bottom are the texts of its two header rows, and toolTip is shown while
// the mouse is over the column.
struct Column {
    const char* top;
    const char* bottom;
    int32_t width;
    int16_t alignment;
    const char* toolTip;
};
// The position in this array is the column number in the grid. kCodeCol and the literal column
// numbers in FillDeviceVariableGrid depend on this order, and the merging in
// SetUpDeviceVariableGrid counts on columns 0 to 4 having equal header texts and columns 5 to 8
// sharing "Status".
constexpr std::array<Column, 9> kColumns = {{
    {"Variable name", "Variable name", 1200, ui::FlexGrid::kAlignCenterBottom, ""},
    {"Variable code", "Variable code", 2100, ui::FlexGrid::kAlignLeftBottom, "Device Variable Code"},
    {"Variable classification", "Variable classification", 1700, ui::FlexGrid::kAlignLeftBottom,
     "Device Variable Classification"},
    {"Units code", "Units code", 1600, ui::FlexGrid::kAlignLeftBottom, "Units Code"},
    {"Value", "Value", 1200, ui::FlexGrid::kAlignRightCenter, "Device Variable Value"},
    {"Status", "Process data", 1400, ui::FlexGrid::kAlignCenterCenter, "Process Data Status"},
    {"Status", "Limit", 1370, ui::FlexGrid::kAlignCenterBottom, "Device Variable Value Limit Status"},
    {"Status", "More dev var status avail", 1880, ui::FlexGrid::kAlignCenterBottom,
     "More Device Variable Status Available"},
    {"Status", "Dev family specific", 1550, ui::FlexGrid::kAlignCenterBottom, "Device Family Specific Status"},
}};

// The variables of a slot differ only in the number at their end: stem UNITS_CODE_SLOT and slot 3
// give UNITS_CODE_SLOT3.
std::string slotName(const char* stem, int32_t slot) { return std::string(stem) + std::to_string(slot); }

// The code of a code cell: its first three characters, trimmed.
std::string codeOf(const std::string& cell) { return com::Trim(com::Left(com::Trim(cell), 3)); }

} // namespace

// The number is returned as text, which FillDeviceVariableGrid converts back, taking 0 as no unit
// table. Classification 65 gives "965", while 76 and 91 both give "0".
std::string ObserveControl::GetUnitCodeTableName(int16_t& tableId) {
    // Classifications 64 to 90 map onto unit tables 964 to 990; 76 has no unit table.
    if (tableId >= 64 && tableId <= 90 && tableId != 76)
        return std::to_string(900 + tableId);
    return "0";
}

// Rebuilds the empty grid with headers, widths and slot labels. Clear wipes the slot texts too, so
// FillDeviceVariableGrid has to run afterwards to show values again.
void ObserveControl::SetUpDeviceVariableGrid() {
    com::trap([&] {
        auto& grid = *FlexGridDevVarDet;
        grid.Clear();
        grid.setRows(2 + kSlots);
        grid.setCols(static_cast<int32_t>(kColumns.size()));
        grid.setFixedRows(2);
        grid.setMergeCells(ui::FlexGrid::kMergeRestrictColumns);
        // Merging in row 0 joins the four equal "Status" texts of columns 5 to 8 into one heading
        // above their separate second-row texts.
        grid.setMergeRow(0, true);
        for (int32_t col = 0; col < static_cast<int32_t>(kColumns.size()); ++col) {
            grid.setTextMatrix(0, col, kColumns[col].top);
            grid.setTextMatrix(1, col, kColumns[col].bottom);
            // Columns 0 to 4 carry the same text in both header rows, and merging downwards shows
            // it once.
            if (col <= 4)
                grid.setMergeCol(col, true);
            grid.setColAlignment(col, kColumns[col].alignment);
            grid.setColWidth(col, kColumns[col].width);
        }
        for (int32_t slot = 0; slot < kSlots; ++slot)
            grid.setTextMatrix(kFirstSlotRow + slot, 0, "Variable " + std::to_string(slot + 1));
        grid.setVisible(true);
        grid.setHeight(2670);
        grid.setMergeCells(ui::FlexGrid::kMergeRestrictAll);
        FrDevVarwithStatus->setVisible(true);
    });
}

// Each entry reads like "12  (name)", with the code in front, because the text goes into the grid
// cell as it is and the code is later cut from its first three characters.
void ObserveControl::FillVariableCodeList() {
    const auto failure = com::trap([&] {
        const auto table = m_objTableServer->GetTable(kCodeTable);
        CmbDeviceVariableCode->Clear();
        for (const auto& entry : *table) {
            // A code without a text is not offered in the list.
            if (!entry || entry->Text().empty())
                continue;
            CmbDeviceVariableCode->AddItem(std::to_string(entry->ID()) + "  (" + entry->Text() + ")");
            CmbDeviceVariableCode->setItemData(CmbDeviceVariableCode->newIndex(), entry->ID());
        }
        CmbDeviceVariableCode->AddItem(kEnterCode);
    });
    // When the table cannot be read the list still gets this one entry.
    if (failure)
        CmbDeviceVariableCode->AddItem(kEnterCode);
}

// Reads every slot's variables by name and writes one row per slot. It changes cell texts only, so
// the layout of SetUpDeviceVariableGrid must already stand.
void ObserveControl::FillDeviceVariableGrid(bool keepStatusLog) {
    com::trap([&] {
        auto& grid = *FlexGridDevVarDet;
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            const int32_t row = kFirstSlotRow + slot;
            const com::Variant code = value(slotName("DEV_VAR_CODE_SLOT", slot));
            const std::string name = m_objTableServer->GetText(kCodeTable, com::CLng(code));
            // A code with a name in the table is shown as "12  (name)", one without as the bare
            // number. Both forms start with the code, which the functions reading the cell rely
            // on.
            grid.setTextMatrix(row, 1, name != kNoText ? com::CStr(code) + "  (" + name + ")" : com::CStr(code));
            const std::string classificationName = slotName("DEV_VAR_CLASSIFICATION_SLOT", slot);
            const com::Variant classification = value(classificationName);
            grid.setTextMatrix(row, 2, codeText(classificationName, classification, kObserveControlDeviceVariablesClassificationTable));
            int16_t classCode = com::CInt(classification);
            // The classification picks the unit table, so it has to be read before the unit:
            // classification 65 leads to table 965, classification 76 to 0, which means no table.
            const int32_t unitTable = com::CLng(com::Variant(GetUnitCodeTableName(classCode)));
            const std::string unitName = slotName("UNITS_CODE_SLOT", slot);
            // A classification without a unit table still leaves a unit the device sent: its code
            // is shown as the number it is, as every code without a text; "-/-" stays for none read.
            grid.setTextMatrix(row, 3, unitTable != 0 ? codeText(unitName, value(unitName), unitTable)
                                                      : PandevDtm::ShownValueText(value(unitName), origin(unitName)));
            const std::string valueName = slotName("DEV_VAR_VAL_SLOT", slot);
            // Numbers get two decimals, so 3.14159 appears as 3.14 and 0.5 as 0.50. The variable
            // named "Battery Life" is shown as stored, and a value without a reading gets its
            // placeholder instead of passing through the format.
            grid.setTextMatrix(row, 4, PandevDtm::ShownValueText(value(valueName), origin(valueName), [&](const com::Variant& v) {
                                           return name == "Battery Life" ? com::CStr(v) : com::Format(com::CDbl(v), "###0.00");
                                       }));
            // The status of a slot the device never answered is none: no "No", no 0.
            const std::string statusName = slotName("DEV_VAR_STATUS_SLOT", slot);
            const com::Variant statusValue = value(statusName);
            // Decided before the bits are cut out, because a placeholder converted to a number
            // would look like a genuine status.
            const bool statusRead = !PandevDtm::PlaceholderOf(statusValue, origin(statusName));
            const int32_t status = com::CLng(statusValue);
            // The status packs four fields: bits 7 and 6 process data, bits 5 and 4 limit, bit 3
            // more status available, bits 2 to 0 family specific. A status of 217 splits into 3,
            // 1, Yes and 1.
            grid.setTextMatrix(row, 5, statusRead ? m_objTableServer->GetText(kProcessDataStatusTable, (status >> 6) & 3) : kNoText);
            grid.setTextMatrix(row, 6, statusRead ? m_objTableServer->GetText(kLimitStatusTable, (status >> 4) & 3) : kNoText);
            grid.setTextMatrix(row, 7, statusRead ? ((status & 8) ? "Yes" : "No") : kNoText);
            grid.setTextMatrix(row, 8, statusRead ? std::to_string(status & 7) : kNoText);
        }
        // One time stamp, that of slot 0, is shown for the whole grid.
        lbltimestampdata->setCaption(PandevDtm::ShownValueText(value("DATA_TIME_STAMP_SLOT0"), origin("DATA_TIME_STAMP_SLOT0")));
        if (!keepStatusLog)
            clearStatusLog();
    });
}

bool ObserveControl::ValidateVariableCodes() {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        const std::string code = com::Left(com::Trim(FlexGridDevVarDet->textMatrix(kFirstSlotRow + slot, 1)), 3);
        int value = -1;
        const auto [end, error] = std::from_chars(code.data(), code.data() + code.size(), value);
        // Plain decimal only: no sign, no leading zero, no exponent, nothing after the digits.
        if (error != std::errc() || end != code.data() + code.size() || value < 0 || value > 255 ||
            std::to_string(value) != com::Trim(code))
            return false;
    }
    return true;
}

// Packs the eight codes from the grid into a variables document, each typed as the parameter
// manager declares it. An empty result means the document could not be written, and CmdRead_Click
// then sends nothing.
std::string ObserveControl::BuildSlotCodeDocument() {
    std::string text;
    com::trap([&] {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        for (int32_t slot = 0; slot < kSlots; ++slot) {
            const std::string name = slotName("DEV_VAR_CODE_SLOT", slot);
            const std::string code = com::Left(com::Trim(FlexGridDevVarDet->textMatrix(kFirstSlotRow + slot, 1)), 3);
            document->DtmVariables()->Add(
                PandevDtm::CreateVariable(name, m_objParameterManager->GetParameterType(name), com::Variant(code)));
        }
        fdt::VariablesConverter converter;
        if (!converter.Write(document, text))
            text.clear();
    });
    return text;
}

// Checks the codes, stores them and sends command 9. The values arrive later: the read ends in
// m_objParameterManager_SequenceFinished under kReadSlotsAction, which refills the grid.
void ObserveControl::CmdRead_Click() {
    com::trap([&] {
        // An open code list holds a choice the grid does not have yet, as no cell was left. It is
        // taken over first so that the check and the document see it.
        if (CmbDeviceVariableCode->visible()) {
            CmbDeviceVariableCode->setVisible(false);
            FlexGridDevVarDet->setText(CmbDeviceVariableCode->text());
        }
        if (!ValidateVariableCodes()) {
            lblGridValidStatus->setCaption(kInvalidCodes);
            lblGridValidStatus->setVisible(true);
            return;
        }
        lblGridValidStatus->setVisible(false);
        const std::string document = BuildSlotCodeDocument();
        if (document.empty())
            return;
        // Disabled until the read has ended, so a second click cannot start another one meanwhile.
        CmdRead->setEnabled(false);
        // The request of command 9 reads its slot codes from the data, so they must be applied
        // before the command is sent.
        m_objParameterManager->ApplyConfigData(document);
        const std::string frame = m_objParameterManager->CommandGenerator()->GenericCommandFrameDocument(
            9, "0", PandevCommand::Fdt_entryPoint(4), false, 0, false, true, kReadSlotsAction);
        m_objParameterManager->SendGenericCommand(frame, PandevDtm::EmptyVariablesDocument(), "");
    });
}

void ObserveControl::FlexGridDevVarDet_Click() {
    if (FlexGridDevVarDet->col() == kCodeCol)
        ShowCodeEntry();
}

// Lays the one shared code list over the current cell. LeaveCell or CmdRead_Click carries the
// chosen text into the grid and hides the list again.
void ObserveControl::ShowCodeEntry() {
    com::trap([&] {
        auto& grid = *FlexGridDevVarDet;
        auto& entry = *CmbDeviceVariableCode;
        if (!grid.text().empty())
            entry.setText(grid.text());
        entry.font()->setSize(grid.font()->size());
        // A cell reaching past the grid's right edge gives the list only the rest of the grid.
        const float left = static_cast<float>(grid.cellLeft());
        // With a grid 9000 wide, a cell starting at 8000 and 2100 wide leaves the list a width of
        // 1000.
        const float width = left + grid.cellWidth() > grid.width() ? grid.width() - left
                                                                   : static_cast<float>(grid.cellWidth());
        // Cell positions count from the grid's own corner, so the grid's position is added to
        // reach the frame's coordinates.
        entry.Move(grid.left() + left, grid.top() + grid.cellTop(), width, entry.height());
        entry.setVisible(true);
        entry.SetFocus();
    });
}

void ObserveControl::FlexGridDevVarDet_MouseMove(int16_t, int16_t, float, float) {
    // The column can lie outside the table, so it is checked before it is used as an index.
    const int32_t col = FlexGridDevVarDet->mouseCol();
    FlexGridDevVarDet->setToolTipText(col >= 0 && col < static_cast<int32_t>(kColumns.size()) ? kColumns[col].toolTip
                                                                                              : "");
}

// Takes the list's choice into the cell being left. Only the codes are compared, so a cell already
// holding the chosen code keeps its text even when the wording behind the code differs.
void ObserveControl::FlexGridDevVarDet_LeaveCell() {
    com::trap([&] {
        auto& grid = *FlexGridDevVarDet;
        const std::string cell = com::Trim(grid.text());
        if (grid.row() >= kFirstSlotRow && grid.col() == kCodeCol && !cell.empty()) {
            const std::string chosen = com::Trim(CmbDeviceVariableCode->text());
            if (com::UCase(codeOf(cell)) != com::UCase(codeOf(chosen))) {
                if (chosen.empty()) {
                    grid.setText("");
                } else {
                    // Whole codes: code 1 is no duplicate of a row holding 12 or 150.
                    bool taken = false;
                    // The loop also passes the current row, which cannot match because its code
                    // was just found to differ. A code held by another slot is dropped and the
                    // cell keeps its old one.
                    for (int32_t row = kFirstSlotRow; row < kFirstSlotRow + kSlots; ++row)
                        taken = taken || codeOf(grid.textMatrix(row, 1)) == codeOf(chosen);
                    if (!taken)
                        grid.setText(chosen);
                }
            }
        }
    });
    // Stands outside the trap so that the list disappears even when taking over the choice failed.
    CmbDeviceVariableCode->setVisible(false);
}

void ObserveControl::m_objParameterManager_SequenceFinished(int32_t& action, bool& result) {
    const std::string resultText = result ? "True" : "False";
    os::Debugger::output("Observe Control --> m_objParameterManager_SequenceFinished --> Started --> Result Value = " + resultText);
    // Other actions of the parameter manager end here as well; only the page's own command 9 read
    // touches the grid.
    if (action == kReadSlotsAction) {
        // The grid is rebuilt before it is filled, since the rebuild clears it.
        if (result)
            SetUpDeviceVariableGrid();
        // A refused read's entries say why the grid shows the data set's values: they stay.
        FillDeviceVariableGrid(!result);
        // Counterpart of the disabling in CmdRead_Click, done for a failed read too so that the
        // user can try again.
        CmdRead->setEnabled(true);
    }
    os::Debugger::output("Observe Control --> m_objParameterManager_SequenceFinished --> Ended --> Result Value = " + resultText);
}

} // namespace PandevControls
