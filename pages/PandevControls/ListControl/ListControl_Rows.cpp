// The rows: which parameters of the data set become rows, the grid fill with its cell texts and
// boxes, and the variables document that Apply hands to the core.
#include "PandevControls/ListControl/ListControl.h"

#include "controls/common/ValueTexts.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"
#include "core/device/ShownValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmVariable.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "models/CommandArgs/CXML_Commands.h"
#include "models/CommandArgs/CXML_Parameter.h"
#include "models/CommandArgs/CXML_Parameters.h"
#include "plinth/UserMessageService.h"
#include "services/PandevTables/Server.h"
#include "services/PandevTables/TableEntry.h"
#include "ui/ButtonControl.h"
#include "ui/Colors.h"
#include "ui/FlexGrid.h"
#include "ui/Image.h"
#include "ui/Screen.h"
#include "xml/HexBinary.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "com/Error.h"
#include "os/Debugger.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace PandevControls {

namespace {

// ListParameters drops these names before it looks at their commands, so they get no row under any
// HART version.
constexpr std::array<std::string_view, 4> kNeverCopied = {"SI_UNITS", "COUNTRY_CODE", "JOIN_SHED_TIME",
                                                          "CURRENT_TIME_OF_DAY"};
// Widths and header texts are read with the same column number, from 0 up to kColumnCount - 1, so
// both arrays must keep one entry per column in grid order.
constexpr std::array<int32_t, 7> kColumnWidths = {3000, 800, 500, 500, 800, 500, 6100};
// These are numbers handed to text(), not the captions themselves.
constexpr std::array<int16_t, 7> kHeaderTexts = {1929, 1930, 1931, 1932, 1933, 1938, 1934};

// Under HART 5 and 6 a command listed here cannot earn its parameter a row. A parameter that also
// has another command may still be listed.
bool IsHart7Command(int32_t number) {
    switch (number) {
    case 8: case 9: case 72: case 89: case 90: case 95: case 512: case 513:
    case 768: case 769: case 771: case 772: case 773: case 774: case 778: case 779: return true;
    default: return false;
    }
}

// The range cuts the list above down to 768 and higher. Being in the range is not enough: 770 lies
// inside it but is not in the list, so it gives false.
bool IsWirelessCommand(int32_t number) { return number >= 768 && number <= 779 && IsHart7Command(number); }

// Asked for versions other than HART 5 and 6. Fixed names must match whole, slot names by prefix
// and one digit.
bool excludedFromHart7(std::string_view name) {
    static constexpr std::array<std::string_view, 7> kNames = {
        "KEY_VAL", "CMD_NUM_513", "TIME_SET_CODE", "CMD_NUM", "CMD_89_FLAG", "DATA_TIME_STAMP_SLOT0",
        "EXT_FIELD_DEV_STATUS_CMD9"};
    for (const auto excluded : kNames)
        if (name == excluded)
            return true;
    // The length test admits exactly one character after the prefix, and it must be 0 to 7:
    // UNITS_CODE_SLOT3 is excluded, UNITS_CODE_SLOT8 and UNITS_CODE_SLOT10 are not.
    for (const std::string_view prefix : {"DEV_VAR_STATUS_SLOT", "UNITS_CODE_SLOT", "DEV_VAR_CLASSIFICATION_SLOT"})
        if (name.size() == prefix.size() + 1 && name.starts_with(prefix) && name.back() >= '0' && name.back() <= '7')
            return true;
    return false;
}

// True for names whose numbers deviceValueText formats itself instead of going through a code
// table.
bool showsDeviceVariable(std::string_view name) {
    if (name == "PV" || name == "SV" || name == "TV" || name == "QV")
        return true;
    // The prefix has 16 characters, so a length of 17 leaves room for exactly one slot digit.
    return name.size() == 17 && name.starts_with("DEV_VAR_VAL_SLOT") && name.back() >= '0' && name.back() <= '7';
}

// Two upper-case digits per byte with nothing between them: the bytes 10 and 255 give "0AFF", and
// no bytes give an empty text.
std::string hexOfBytes(const std::vector<uint8_t>& bytes) {
    std::string text;
    // Two digits and the terminating zero that snprintf writes.
    char pair[3];
    for (const uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", byte);
        text += pair;
    }
    return text;
}

// The commands that carry a parameter, as its row shows them ("3, 48-1").
std::string commandsText(const CommandArgs::CXML_Parameter::CommandsCollection::element_type& commands) {
    std::string shown;
    // The collection counts from 1, so the last valid index is Count() itself.
    for (long i = 1; i <= commands.Count(); ++i) {
        auto& command = *commands.Item(i);
        // The core's own command object: the filled-in extension stays.
        if (command.commandExtension().empty())
            command.commandExtension("0");
        // The suffix needs an extension that also reads as a number other than zero: "00" differs
        // from "0" but still adds nothing.
        shown += std::to_string(command.commandNumber());
        // Nearly every command has the extension 0, which needs no reading as a number.
        if (command.commandExtension() != "0" && com::Val(command.commandExtension()) != 0)
            shown += "-" + command.commandExtension();
        if (i < commands.Count())
            shown += ", ";
    }
    return shown;
}

// The first eight bytes of a name as one number, the first byte highest and a short name
// padded with zero bytes: two names whose numbers differ are in the order of their numbers.
uint64_t leadingBytes(const std::string& name) {
    uint64_t bytes = 0;
    // The loop runs eight times even for a short name, so its first byte still ends up on top:
    // "PV" becomes 0x5056000000000000. The unsigned cast keeps bytes from 0x80 up positive, which
    // matches how std::string compares them.
    for (size_t i = 0; i < 8; ++i)
        bytes = bytes << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    return bytes;
}

// The shown name of a device-variable slot: slot n is shown as n + 1.
std::string DisplayedName(const std::string& coreName) {
    // DEV_VAR_CODE_SLOT0 becomes DEV_VAR_1_CODE and DEV_VAR_VAL_SLOT7 becomes DEV_VAR_8_VALUE. Any
    // other name comes back as it is. slotCoreName undoes this mapping, so the two must change
    // together.
    for (const auto& [prefix, shown] : {std::pair<std::string_view, std::string_view>{"DEV_VAR_CODE_SLOT", "_CODE"},
                                        {"DEV_VAR_VAL_SLOT", "_VALUE"}})
        if (coreName.size() == prefix.size() + 1 && coreName.starts_with(prefix) && coreName.back() >= '0' &&
            coreName.back() <= '7')
            return "DEV_VAR_" + std::string(1, static_cast<char>(coreName.back() + 1)) + std::string(shown);
    return coreName;
}

} // namespace

// Asked for each row: the texts of the failure are made only when it fails.
PandevDtm::ParameterListManager& ListControl::parameterList() const {
    // Both missing objects raise instead of giving null, so callers use the reference unchecked.
    // Those that must go on regardless call this inside com::trap.
    if (!m_objParameterManager)
        com::raise(com::err::ObjectNotSet, "ListControl", "No parameter manager");
    const auto list = m_objParameterManager->ParameterListManager();
    if (!list)
        com::raise(com::err::ObjectNotSet, "ListControl", "No parameter list");
    return *list;
}

namespace {

// The core name of a device-variable slot's shown name; nothing for any other name, which is its
// own core name.
std::optional<std::string> slotCoreName(std::string_view name) {
    // The 9 is the eight characters of "DEV_VAR_" plus the digit, and testing the length first
    // makes name[8] valid to read. DEV_VAR_1_CODE gives DEV_VAR_CODE_SLOT0.
    for (const auto& [suffix, prefix] : {std::pair<std::string_view, std::string_view>{"_CODE", "DEV_VAR_CODE_SLOT"},
                                         {"_VALUE", "DEV_VAR_VAL_SLOT"}})
        if (name.size() == 9 + suffix.size() && name.starts_with("DEV_VAR_") && name.ends_with(suffix) &&
            name[8] >= '1' && name[8] <= '8')
            return std::string(prefix) + std::string(1, static_cast<char>(name[8] - 1));
    return std::nullopt;
}

} // namespace

// A core name passed in by mistake comes back unchanged, because slot core names end in a digit
// and not in "_CODE" or "_VALUE".
std::string ListControl::CoreParameterName(const std::string& displayedName) {
    return slotCoreName(displayedName).value_or(displayedName);
}

// Gathers into m_shown what Showparameter later writes to the grid. Showparameter moves the type,
// commands and value texts out of these entries, so call this again before each new fill.
void ListControl::ListParameters() {
    const TableTextScope tableTexts(*this);
    auto& list = parameterList();
    const auto version = list.GetInstanceofHARTVersion()->GetVersion();
    // The data set's variables are read where they are: none is made, copied or kept for the rows.
    m_shown.reserve(list.VariableCount());
    // Counts the entries filled in this run. Old entries of m_shown beyond it are still there
    // until the resize at the end.
    size_t shown = 0;
    list.ReadEachEntry([&](const PandevDtm::ParameterListManager::Entry& entry) {
        if (entry.internal())
            return;
        const std::string& name = entry.name();
        if (std::find(kNeverCopied.begin(), kNeverCopied.end(), name) != kNeverCopied.end())
            return;
        // The entry at hand holds the commands its name look-up would give.
        const auto& commands = entry.commands();
        if (!commands)
            return;
        // One suitable command is enough and ends the loop. A parameter with an empty command
        // collection never enters it and gets no row.
        bool qualifies = false;
        for (long k = 1; k <= commands->Count() && !qualifies; ++k) {
            const int32_t number = commands->Item(k)->commandNumber();
            // Under HART 5 a parameter with commands 9 and 48 is listed because of 48, while one
            // with only 9 is not. In the other branch, a parameter with only command 768 is listed
            // for HART7Wireless and for no other version.
            if (version == PandevDtm::HART5 || version == PandevDtm::HART6)
                qualifies = name != "DEVICE_PROFILE" && name != "PVT_LBL_DIST_CODE" && !IsHart7Command(number);
            else
                qualifies = !excludedFromHart7(name) &&
                            (version == PandevDtm::HART7Wireless || !IsWirelessCommand(number));
        }
        if (!qualifies)
            return;
        // The entries of the last fill keep their room: the same names need none again.
        if (shown == m_shown.size())
            m_shown.emplace_back();
        auto& row = m_shown[shown++];
        // A changed name at any position makes the sorted order stale. Emptying m_nameOrder is the
        // signal: Showparameter compares its size with that of m_shown and sorts again.
        if (row.name != name) {
            row.name = name;
            m_nameOrder.clear();
        }
        auto& parameter = row.parameter;
        parameter.dataType = entry.dataType();
        parameter.tableCode = entry.tableCode();
        parameter.size = static_cast<int16_t>(entry.size());
        parameter.readable = entry.readAccess();
        // EXTENDED_CMD_NUM is shown as read-only even when the data set grants write access.
        parameter.writable = name != "EXTENDED_CMD_NUM" && entry.writeAccess();
        row.persistent = entry.persistent();
        row.opc = entry.opc();
        row.typeText = controls::DataTypeName(parameter.dataType);
        row.commandsText = commandsText(*commands);
        // The origin ShownOriginOf gives a variable that is not internal.
        row.valueText = CellValueText(PandevDtm::ShownValue(entry.value(), list.OriginOf(name)), parameter, name);
    });
    // Needed when the list got shorter but the names that remain match: going from 40 rows to 38,
    // the old order would still hold the indexes 38 and 39, which no longer exist.
    if (shown != m_shown.size())
        m_nameOrder.clear();
    m_shown.resize(shown);
    // Reached only when the whole data set was read; a raised failure leaves the flag as it was.
    m_bListed = true;
}

// Character-code order, as the original's sort of the names. The entries stay where they are and
// only their numbers move, each beside its name's leading bytes, which settle most comparisons
// without reaching for the text.
void ListControl::sortShownNames() {
    // Small records are sorted in place of the entries; the index leads back to the full name when
    // the leading bytes tie.
    struct Sorted {
        uint64_t leading;
        uint32_t index;
    };
    std::vector<Sorted> sorted;
    sorted.reserve(m_shown.size());
    for (uint32_t i = 0; i < m_shown.size(); ++i)
        sorted.push_back({leadingBytes(m_shown[i].name), i});
    // DEV_VAR_CODE_SLOT0 and DEV_VAR_VAL_SLOT0 share their first eight bytes "DEV_VAR_", so only
    // the whole names decide between them.
    std::sort(sorted.begin(), sorted.end(), [this](const Sorted& a, const Sorted& b) {
        return a.leading != b.leading ? a.leading < b.leading : m_shown[a.index].name < m_shown[b.index].name;
    });
    // Afterwards m_nameOrder[i] is the index in m_shown of the entry that goes to grid row i + 1.
    // The matching size also marks the order as valid.
    m_nameOrder.resize(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        m_nameOrder[i] = sorted[i].index;
}

// Writes the entries of ListParameters to the grid in name order and sets the buttons. Returns
// true only when all rows were written and nothing raised, so an empty list gives false.
bool ListControl::Showparameter(bool colourValues) {
    const TableTextScope tableTexts(*this);
    auto& grid = *VariableTable;
    auto& bar = *buttonBar();
    // Hidden during the fill and shown again after the trap, so the grid reappears even when the
    // fill fails.
    grid.setVisible(false);
    bool written = false;
    const auto failure = com::trap([&] {
        grid.setCols(kColumnCount);
        if (m_shown.empty()) {
            // Rows left standing find their parameter by name.
            forgetRowParameters();
            return;
        }
        // A restore meets the names of the last fill again: their order, and the index of the
        // rows written in it, still hold.
        const bool orderKept = m_nameOrder.size() == m_shown.size();
        // ListParameters empties the order when a name or the number of rows changed, so equal
        // sizes mean the old order still fits.
        if (!orderKept)
            sortShownNames();
        const bool indexKept = orderKept && m_rowIndexFollowsNameOrder;
        // Cleared until the fill is through: if something raises halfway, the next fill builds the
        // row index anew instead of relying on a half-written grid.
        m_rowIndexFollowsNameOrder = false;
        const auto& rows = m_nameOrder;
        // A fill starts afresh: no mark or colour of the rows before stays on a cell.
        grid.Clear();
        // One row more than there are parameters, for the header in row 0.
        grid.setRows(static_cast<int32_t>(rows.size()) + 1);
        grid.setFixedRows(1);
        grid.setFixedCols(0);
        for (int32_t c = 0; c < kColumnCount; ++c)
            grid.setTextMatrix(0, c, text(kHeaderTexts[c]));
        // The records are written over, their room kept.
        m_rows.resize(rows.size() + 1);
        // Record 0 belongs to the header row. It stays empty so that record numbers equal the row
        // numbers of the fill.
        m_rows[0] = RowRecord{};
        m_iSelectedRows = 0;
        // Asked once here, as the answer is the same for all rows of a fill.
        const bool editable = valuesEditable();
        const auto& checked = CheckedImage->picture();
        const auto& unchecked = UncheckedImage->picture();
        // Each cell is filled where it is: the current cell moves once, after the rows.
        for (int32_t r = 1; r <= static_cast<int32_t>(rows.size()); ++r) {
            auto& shown = m_shown[rows[static_cast<size_t>(r - 1)]];
            // record() finds a row's entry in m_rows through this number and not through the row's
            // position, so it must lie between 1 and m_rows.size() - 1.
            grid.setRowData(r, r);
            auto& record = m_rows[r];
            record.selected = false;
            // Current and initial flags start equal. ChangedVariablesDocument reports a flag only
            // once the two differ.
            record.persistent = record.persistentInitial = shown.persistent;
            record.opc = record.opcInitial = shown.opc;
            record.parameter = shown.parameter;
            grid.setTextMatrix(r, kNameCol, DisplayedName(shown.name));
            grid.setCellAlignmentAt(r, kNameCol, ui::FlexGrid::kAlignLeftBottom);
            // The text is handed over, not kept: after the fill the entry in m_shown no longer
            // holds it for a second use.
            grid.setTextMatrix(r, kTypeCol, std::move(shown.typeText));
            grid.setCellPictureAt(r, kPersistentCol, shown.persistent ? checked : unchecked,
                                  ui::FlexGrid::kAlignCenterCenter);
            grid.setCellPictureAt(r, kOpcCol, shown.opc ? checked : unchecked, ui::FlexGrid::kAlignCenterCenter);
            grid.setTextMatrix(r, kCommandsCol, std::move(shown.commandsText));
            grid.setCellAlignmentAt(r, kCommandsCol, ui::FlexGrid::kAlignLeftBottom);
            grid.setCellAlignmentAt(r, kSelectCol, ui::FlexGrid::kAlignCenterCenter);
            // Unticked; the fill's own rule below sets the buttons once.
            grid.setCellPictureAt(r, kSelectCol, unchecked, ui::FlexGrid::kAlignCenterCenter);
            grid.setTextMatrix(r, kValueCol, std::move(shown.valueText));
            grid.setCellAlignmentAt(r, kValueCol, ui::FlexGrid::kAlignLeftCenter);
            if (colourValues)
                grid.setCellForeColorAt(r, kValueCol, valueColour(editable, shown.parameter.writable));
        }
        // Set before the widths, index and buttons are done; a failure in those still makes the
        // result false through the test of failure at the end.
        written = true;
        for (int32_t c = 0; c < kColumnCount; ++c)
            grid.setColWidth(c, kColumnWidths[c]);
        // Row 1 exists here because an empty list has already left the fill.
        grid.setRow(1);
        grid.setCol(kNameCol);
        // With the same names in the same order each name still has its old row, so the index can
        // stay.
        if (!indexKept)
            indexRows();
        m_rowIndexFollowsNameOrder = true;
        os::Debugger::output(std::string("ListControl --> Showparameter --> m_bDataSetIsLocked  -->") +
                             (m_bDataSetIsLocked ? "True" : "False"));
        os::Debugger::output("ListControl --> Showparameter --> userLevel  -->" + std::to_string(userLevel()));
        // Under SIL mode Write is left in the state it had, neither enabled nor disabled. The else
        // branch likewise leaves Read alone.
        if (userLevel() == PandevDtm::FunctionManagerUserLevel::planningEngineer && !m_bDataSetIsLocked) {
            bar.EnableApply();
            bar.EnableOK();
            bar.EnableRead();
            if (!m_objParameterManager->IsSILMode())
                bar.EnableWrite();
        } else {
            bar.DisableApply();
            bar.DisableOK();
            bar.DisableWrite();
        }
    });
    grid.setVisible(true);
    if (failure)
        os::Debugger::output("ListControl --> Showparameter --> Error " + failure->description());
    return written && !failure;
}

std::string ListControl::CellValueText(const PandevDtm::ShownValue& value, const RowParameter& parameter,
                                       const std::string& coreName) {
    // The order of the cases matters: a parameter with a code table shows the table's text
    // whatever its data type, and only the others are formatted as bytes, float or plain text.
    return value.text([&](const com::Variant& shown) {
        if (parameter.tableCode != 0)
            return codeText(parameter.tableCode, shown, coreName);
        if (shown.type() == com::VarType::Bytes)
            return hexOfBytes(shown.bytes());
        // 3.14159 is shown as "3.14". The rounding is for display, which is why
        // ChangedVariablesDocument does not read unmarked cells back. A float parameter whose
        // value is no number falls through to the plain text.
        if (parameter.dataType == fdt::fdt_float && shown.isNumber())
            return com::Format(com::CDbl(shown), "###0.00");
        std::string text = com::CStr(shown);
        if (coreName == "JOIN_RETRY_TIMER" || coreName == "NETWORK_SEARCH_TIMER")
            text = com::Trim(text.substr(0, 8));
        return text;
    });
}

// Every value cell shows the data set's value only so: its origin decides "-/-", ">>>", "<<<".
std::string ListControl::shownText(const std::string& coreName, const com::Variant& value,
                                   const PandevDtm::ValueFormat& format) {
    // Looks the origin up by name on every call. ListParameters passes the origin it has at hand
    // to CellValueText instead.
    return PandevDtm::ShownValueText(value, PandevDtm::ShownOriginOf(parameterList(), coreName), format);
}

// A code the device sent that the table has no text for is shown as the code: "-/-" would say
// that nothing was read.
std::string ListControl::codeText(int32_t tableCode, const com::Variant& code, const std::string& coreName) {
    // With table code 0 CodeTableText hands the value back, so this is then simply the value as
    // text.
    const std::string text = com::CStr(CodeTableText(tableCode, code));
    if (!controls::IsPlaceholderText(text) || PandevDtm::ShownOriginOf(parameterList(), coreName).kind != PandevDtm::ValueOrigin::Read)
        return text;
    // A code 250 that was read but has no table text shows "250"; with any other origin the
    // placeholder stays.
    return com::CStr(code);
}

// Finds the table by parameter name and asks the server directly. An unknown name, table code 0, a
// value that is no whole number type or a failing server all give the value back unchanged.
com::Variant ListControl::ValueText(const com::Variant& value, const std::string& coreName) {
    com::Variant result = value;
    com::trap([&] {
        const auto parameter = parameterList().GetParameterByName(coreName);
        if (parameter && parameter->tableCode() != 0)
            result = com::Variant(m_objTableServer->GetText(parameter->tableCode(), com::CLng(value)));
    });
    return result;
}

// For callers that already know the table, which saves the look-up by name. A failure is swallowed
// and gives the value itself, so codeText always gets something to show.
com::Variant ListControl::CodeTableText(int32_t tableCode, const com::Variant& value) {
    com::Variant result = value;
    if (tableCode != 0)
        com::trap([&] { result = com::Variant(tableText(tableCode, com::CLng(value))); });
    return result;
}

// The server's text, kept while a fill or live update runs; a failure is not kept.
std::string ListControl::tableText(int32_t tableCode, int32_t code) {
    // Without the keep flag each call asks the server, so a text changed there is seen at once.
    if (!m_keepTableTexts)
        return m_objTableServer->GetText(tableCode, code);
    // The table belongs in the key because the same code can have different texts in different
    // tables.
    const auto key = std::make_pair(tableCode, code);
    if (const auto found = m_tableTexts.find(key); found != m_tableTexts.end())
        return found->second;
    std::string text = m_objTableServer->GetText(tableCode, code);
    return m_tableTexts.emplace(key, std::move(text)).first->second;
}

// The way back from a shown text to its code. Whenever no code can be found, the text itself is
// returned and no failure reaches the caller.
com::Variant ListControl::ValueFromText(const com::Variant& textValue, const std::string& coreName) {
    com::Variant result = textValue;
    com::trap([&] {
        const auto parameter = parameterList().GetParameterByName(coreName);
        if (!parameter || parameter->tableCode() == 0)
            return;
        const auto table = GetCodeTable(parameter->tableCode());
        if (!table)
            return;
        // The data set's own code when the text is its text: a text several codes share, or "-/-"
        // for a code the table lacks, goes back as the code it was shown for.
        std::optional<int32_t> held;
        // Has a trap of its own: if the data set's value cannot be read as a number, held stays
        // empty and the search by text still runs. The outer trap alone would end the whole
        // conversion.
        com::trap([&] { held = com::CLng(parameterList().GetValueByName(coreName)); });
        if (const auto code = controls::CodeOfText(*table, com::CStr(textValue), held))
            result = com::Variant(*code);
    });
    return result;
}

// Null for the header, for rows outside the grid and for rows whose data points outside m_rows.
// The pointer leads into m_rows, so do not keep it across a fill, which resizes that vector.
ListControl::RowRecord* ListControl::record(int32_t row) {
    if (row < 1 || row >= VariableTable->rows())
        return nullptr;
    const int32_t index = VariableTable->rowData(row);
    if (index < 1 || index >= static_cast<int32_t>(m_rows.size()))
        return nullptr;
    return &m_rows[index];
}

// Takes the row's own parameter first. A row without one borrows that of the row indexed under the
// same core name, and the result is null when that has none either.
const ListControl::RowParameter* ListControl::rowParameter(int32_t row) {
    if (const auto* flags = record(row); flags && flags->parameter)
        return &*flags->parameter;
    if (row < 1 || row >= VariableTable->rows())
        return nullptr;
    const int32_t named = rowOfCoreName(CoreParameterName(VariableTable->textMatrix(row, kNameCol)));
    // When the name leads back to the same row, its record has already been found wanting above.
    const auto* flags = named != row ? record(named) : nullptr;
    return flags && flags->parameter ? &*flags->parameter : nullptr;
}

const ListControl::RowParameter* ListControl::rowParameterOf(const std::string& coreName) {
    const auto* flags = record(rowOfCoreName(coreName));
    return flags && flags->parameter ? &*flags->parameter : nullptr;
}

// Clears only the parameters; tick marks, initial flags and the number of records stay.
void ListControl::forgetRowParameters() {
    for (auto& row : m_rows)
        row.parameter.reset();
}

bool ListControl::isSelected(int32_t row) {
    const auto* flags = record(row);
    return flags && flags->selected;
}

// Only a tick in the selection column touches the buttons. Boxes in the other two columns change
// just their record.
void ListControl::SetCheckCell(int32_t row, int32_t col, bool ticked) {
    if (setBox(row, col, ticked) && col == kSelectCol)
        followSelection(ticked);
}

// Changes picture and record together so that they cannot drift apart. Other columns and rows
// without a record give false and change nothing. The current cell is left on the box.
bool ListControl::setBox(int32_t row, int32_t col, bool ticked) {
    if (col != kPersistentCol && col != kOpcCol && col != kSelectCol)
        return false;
    auto* flags = record(row);
    if (!flags)
        return false;
    auto& grid = *VariableTable;
    grid.setRow(row);
    grid.setCol(col);
    grid.setCellPictureAlignment(ui::FlexGrid::kAlignCenterCenter);
    grid.setCellPicture(ticked ? CheckedImage->picture() : UncheckedImage->picture());
    if (col == kPersistentCol) {
        flags->persistent = ticked;
    } else if (col == kOpcCol) {
        flags->opc = ticked;
    } else {
        // The count moves only on a real change. Ticking a ticked row again must not raise it, or
        // followSelection would compare a wrong number with the row count.
        if (flags->selected != ticked)
            m_iSelectedRows += ticked ? 1 : -1;
        flags->selected = ticked;
    }
    return true;
}

// Read and Write follow the selection: Read while any row is ticked, Write unless all are.
void ListControl::followSelection(bool ticked) {
    auto& bar = *buttonBar();
    // The header is not selectable: with 41 grid rows, all are selected at a count of 40.
    const bool all = m_iSelectedRows == VariableTable->rows() - 1;
    const bool none = m_iSelectedRows == 0;
    // Enabled first and taken back below where needed, so the order matters. After unticking one
    // of several rows this line is what brings Write back.
    if (!m_objParameterManager->IsSILMode())
        bar.EnableWrite();
    if (ticked) {
        bar.EnableRead();
        if (all)
            bar.DisableWrite();
    } else if (none) {
        bar.DisableRead();
        bar.DisableWrite();
    }
}

// Turns cell text into the value to apply: hexadecimal text to bytes, typed numbers to numbers,
// and table texts to their code through ValueFromText.
com::Variant ListControl::CellValue(const std::string& cellText, const std::string& coreName) {
    const auto* parameter = rowParameterOf(coreName);
    if (parameter && parameter->tableCode == 0 && parameter->dataType == fdt::fdt_hexString) {
        const auto bytes = xml::hexDecode(cellText);
        // Raised inside ChangedVariablesDocument, this ends in its trap: the user sees the message
        // and nothing is applied.
        if (!bytes)
            com::raise(com::err::TypeMismatch, "ListControl", "\"" + cellText + "\" is no hexadecimal text");
        return com::Variant(*bytes);
    }
    // A typed number goes as the number the user meant; a text that is none stays a text.
    if (parameter && parameter->tableCode == 0) {
        const auto type = parameter->dataType;
        // Text that is no number leaves this block and reaches ValueFromText, which returns it
        // unchanged for table code 0.
        if (type == fdt::fdt_byte || type == fdt::fdt_float || type == fdt::fdt_unsigned)
            if (const auto typed = controls::ValueOfTypedText(type, cellText, parameter->size))
                return typed.value;
    }
    return ValueFromText(com::Variant(cellText), coreName);
}

// The first row of a name keeps it.
void ListControl::indexRows() {
    // Indexes rows under core names although the cells show display names: the row showing
    // DEV_VAR_1_VALUE is found as DEV_VAR_VAL_SLOT0. Must run again whenever names move to other
    // rows.
    auto& grid = *VariableTable;
    m_rowIndex.reset(grid.rows());
    for (int32_t r = 1; r < grid.rows(); ++r) {
        const std::string& shown = grid.textMatrix(r, kNameCol);
        if (const auto core = slotCoreName(shown))
            m_rowIndex.add(r, *core);
        else
            m_rowIndex.add(r, shown);
    }
}

int32_t ListControl::rowOfCoreName(const std::string& coreName) const { return m_rowIndex.find(coreName); }

std::string ListControl::deviceValueText(const std::string& coreName, int32_t row, fdt::Fdt_dataType type,
                                         const com::Variant& value, bool live) {
    // Leaves the cell blank, and guarantees that the hexadecimal case below only meets values that
    // have bytes.
    if (type == fdt::fdt_hexString && value.type() != com::VarType::Bytes)
        return {};
    return shownText(coreName, value, [&](const com::Variant& shown) {
        if (type == fdt::fdt_hexString)
            return hexOfBytes(shown.bytes());
        if (live && (coreName == "NETWORK_SEARCH_TIMER" || coreName == "JOIN_RETRY_TIMER" || coreName == "JOIN_SHED_TIME"))
            return com::CStr(shown).substr(0, 8);
        // A live value keeps the digits of its conversion, while a value read once is rounded:
        // 21.456 becomes "21.46".
        if (showsDeviceVariable(coreName) && shown.isNumber())
            return live ? com::CStr(shown) : com::Format(com::CDbl(shown), "###0.00");
        // The row's record carries its parameter's table, so no look-up by name per value.
        if (const auto* flags = record(row); flags && flags->parameter)
            return codeText(flags->parameter->tableCode, shown, coreName);
        // Reached by a row without a record or parameter; the table is then looked up by name.
        return com::CStr(ValueText(shown, coreName));
    });
}

// Writes a value from the device into its row and leaves the current cell there. With live set,
// the cell's text colour stays as it was.
void ListControl::showDeviceValue(int32_t row, const std::string& coreName,
                                  const std::shared_ptr<fdt::DtmVariable>& variable, bool live) {
    auto& grid = *VariableTable;
    const com::Variant value = PandevDtm::GetVariableValueTrimmed(variable);
    grid.setTextMatrix(row, kValueCol,
                       deviceValueText(coreName, row, PandevDtm::GetVariableDataType(variable), value, live));
    grid.setRow(row);
    grid.setCol(kValueCol);
    // The underline marks an edited cell, and ChangedVariablesDocument reads it as such. Removing
    // it keeps the device's value from being applied as if the user had typed it.
    grid.setCellFontUnderline(false);
    if (!live) {
        // A variable without a value object counts as not writable and is shown grey.
        const bool writable = variable->Value() && variable->Value()->writeAccess();
        grid.setCellForeColor(userLevel() == PandevDtm::FunctionManagerUserLevel::planningEngineer && writable
                                  ? ui::kColorWindowText
                                  : ui::kColorGrayText);
    }
}

// Not symmetrical under SIL mode: disabling takes Write away, but enabling does not give it back.
void ListControl::DisableEnableAllElements(bool enable) {
    os::Debugger::output("ListControl --> DisableEnableAllElements --> Start");
    os::Debugger::output(std::string("ListControl --> DisableEnableAllElements -->") + (enable ? "True" : "False"));
    auto& bar = *buttonBar();
    if (enable) {
        bar.EnableOK();
        bar.EnableCancel();
        bar.EnableApply();
        bar.EnableRead();
        if (!m_objParameterManager->IsSILMode())
            bar.EnableWrite();
    } else {
        bar.DisableOK();
        bar.DisableCancel();
        bar.DisableApply();
        bar.DisableRead();
        bar.DisableWrite();
    }
    os::Debugger::output("ListControl --> DisableEnableAllElements --> End");
}

// Locks the buttons and clears the messages of the previous run, so that what is collected from
// here on belongs to this one. GoOffline ends the state.
void ListControl::GoOnline() {
    os::Debugger::output("ListControl --> GoOnline --> Start");
    ui::Screen::setMousePointer(ui::Screen::kPointerHourglass);
    DisableEnableAllElements(false);
    buttonBar()->Busy(true);
    m_sLastError.clear();
    m_sNotWritten.clear();
    m_sWarned.clear();
    m_lLastErrorType = 0;
    m_bOnline = true;
    os::Debugger::output("ListControl --> GoOnline --> End");
}

void ListControl::GoOffline() {
    os::Debugger::output("ListControl --> GoOffline --> Start");
    // Reading the user level or setting buttons may raise. The trap makes sure that the online
    // flag, the busy display and the mouse pointer are still reset.
    com::trap([&] {
        const long level = userLevel();
        // Operator and maintenance get only Read back; the other buttons stay disabled as GoOnline
        // left them.
        if (level == PandevDtm::FunctionManagerUserLevel::operator_ ||
            level == PandevDtm::FunctionManagerUserLevel::maintenance)
            buttonBar()->EnableRead();
        else
            DisableEnableAllElements(true);
    });
    m_bOnline = false;
    buttonBar()->Busy(false);
    ui::Screen::setMousePointer(m_iMousePointer);
    os::Debugger::output("ListControl --> GoOffline --> End");
}

// Collects the rows with an edited value or a changed flag. The text is empty when nothing changed
// or something raised. Marks and initial flags are not reset here, so a second call finds the same
// rows.
std::string ListControl::ChangedVariablesDocument() {
    auto& grid = *VariableTable;
    std::string xmlText;
    grid.setVisible(false);
    // The loop moves the current cell through the rows, which must not count as the user doing so.
    // The former setting is restored instead of false, so a caller that had already suppressed the
    // events keeps them suppressed.
    const bool wasSuppressed = m_bSuppressCellEvents;
    m_bSuppressCellEvents = true;
    const auto failure = com::trap([&] {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        auto& list = parameterList();
        for (int32_t r = 1; r < grid.rows(); ++r) {
            // The underline is read from the current cell, so the cell has to be moved there
            // first.
            grid.setRow(r);
            grid.setCol(kValueCol);
            const bool changed = grid.cellFontUnderline();
            const auto* flags = record(r);
            auto entries = std::make_shared<fdt::EnumeratorEntryList>();
            // Each changed flag becomes an entry named after it whose index carries the new state,
            // 1 for ticked and 0 for not.
            const auto flagEntry = [&](bool ticked, const std::string& name) {
                auto entry = std::make_shared<fdt::EnumeratorEntry>();
                entry->setName(name);
                entry->setIndex(ticked ? 1 : 0);
                entries->Add(entry);
            };
            // Compared with the state at the fill: a box ticked and unticked again reports
            // nothing.
            if (flags && flags->opc != flags->opcInitial)
                flagEntry(flags->opc, "OPC");
            if (flags && flags->persistent != flags->persistentInitial)
                flagEntry(flags->persistent, "PERSISTENT");
            if (!changed && entries->Count() == 0)
                continue;
            const std::string name = CoreParameterName(grid.textMatrix(r, kNameCol));
            const auto type = list.GetTypeByName(name);
            // An unmarked cell shows a rounded text ("###0.00"): apply the data set's own value.
            const com::Variant value =
                changed ? CellValue(grid.textMatrix(r, kValueCol), name) : list.GetValueByName(name);
            auto variable = PandevDtm::CreateVariable(name, type, value);
            // A row whose value alone was edited carries no status information.
            if (entries->Count() > 0)
                variable->setStatusInformation(entries);
            document->DtmVariables()->Add(variable);
        }
        // Leaves xmlText empty, which tells the caller that there is nothing to apply.
        if (document->DtmVariables()->Count() == 0)
            return;
        fdt::VariablesConverter converter;
        if (!converter.Write(document, xmlText) && m_objUserMessageService)
            m_objUserMessageService->ShowError(converter.errorString(), "");
    });
    grid.setVisible(true);
    m_bSuppressCellEvents = wasSuppressed;
    // One cell that cannot be converted discards the whole document and not just its row, so a
    // partly collected set of changes is not handed on.
    if (failure) {
        xmlText.clear();
        if (m_objUserMessageService)
            m_objUserMessageService->ShowError(failure->description(), "");
    }
    return xmlText;
}

} // namespace PandevControls
