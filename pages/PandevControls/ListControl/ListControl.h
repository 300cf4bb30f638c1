#pragma once
// The parameter list page (DTM function 112): every parameter of the device's HART revision in
// one grid, its value edited in place through the filter of its data type, marked when it
// differs from the data set, and applied to the data set with Apply or OK.
//
// The page shows the values the data set holds and keeps no copy of its variables: each grid row's
// RowData indexes its record of flags (Read/Write selection, persistent and OPC boxes as shown and
// as filled) and of what the row needs of its parameter (data type, table, size, access), so they
// travel with their rows. Split by concern: life cycle, buttons, the check of all values and key
// moves here; ListControl_Rows.cpp which parameters are rows, the fill and the Apply document;
// ListControl_Editing.cpp the in-place editors, the change marks and the lock events;
// ListControl_DataAccess.cpp Read, Write and the core's answers; ListControl_Live.cpp the core's
// events, the header's sort and select-all, tool tips, the remembered cell and the layout.

#include "PandevControls/ListControl/RowNameIndex.h"
#include "PandevControls/common/PageBase.h"
#include "core/device/ShownValue.h"

#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/Fdt_dataType.h"

#include "com/Collection.h"
#include "com/Date.h"
#include "com/Variant.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CommandArgs {
class CXML_Parameter;
class CXML_Parameters;
}
namespace dataaccess {
class IZEBDataAccess;
}
namespace ZEBPDAccessInformation {
class CXML_Parameter;
}
namespace ZEBPDParameterAccess {
class CXML_Parameter;
}
namespace PandevTables {
class TableEntry;
}
namespace fdt {
class DtmVariable;
}
namespace PandevDtm {
class ParameterListManager;
enum HARTVersionEnum : int32_t;
}
namespace ui {
class ComboBox;
class FlexGrid;
class Frame;
class Image;
class MonthView;
class TextBox;
} // namespace ui

namespace PandevControls {

class ListControl : public PageBase, public dataaccess::IZEBDataAccessCallback {
public:
    static constexpr const char* kProgId = "PandevControls.ListControl";
    static constexpr int32_t kHelpContextId = 1650;

    // Grid columns.
    static constexpr int32_t kNameCol = 0;
    static constexpr int32_t kTypeCol = 1;
    static constexpr int32_t kPersistentCol = 2;
    static constexpr int32_t kOpcCol = 3;
    static constexpr int32_t kCommandsCol = 4;
    static constexpr int32_t kSelectCol = 5;
    static constexpr int32_t kValueCol = 6;
    static constexpr int32_t kColumnCount = 7;

    static constexpr int32_t kValidColor = 0xFFFFFF;
    static constexpr int32_t kInvalidColor = 0x0000FF;

    static constexpr int16_t kApplyCaptionText = 1071;
    static constexpr int16_t kReadCaptionText = 1905;
    static constexpr int16_t kReadStatusText = 1906;
    static constexpr int16_t kWriteCaptionText = 1907;
    static constexpr int16_t kWriteStatusText = 1908;
    static constexpr int16_t kReadFailedText = 1911;
    static constexpr int16_t kWriteFailedText = 1912;
    static constexpr int16_t kNothingToWriteText = 1913;
    static constexpr int16_t kNothingToReadText = 1914;
    static constexpr int16_t kAccessDoneText = 1915;
    static constexpr int16_t kAccessFailedText = 1916;
    static constexpr int16_t kAppliedText = 1935;
    static constexpr int16_t kNotAppliedText = 1936;
    static constexpr int16_t kInputErrorText = 1937;
    static constexpr int16_t kApplyQuestionText = 2560;

    static std::shared_ptr<ListControl> create();
    std::string typeName() const override { return "ListControl"; }

    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    bool Put(const std::string& parameterAccess, const std::string& invokeId) override;
    std::string Get(const std::string& accessInformation) override;
    void OnAccessFinished(const std::string& invokeId, bool result) override;
    void OnAbort(const std::string& reference) override;
    void OnError(long errorType, const std::string& description) override;
    void DTMStatus(long status) override;
    void OnGUIParameterChanged(const std::string& parameterAccess) override;

    // Checks every editable value cell against its data type or code table, colours it white or
    // red and answers whether all are valid.
    bool ValidateAllValues();
    // Moves the current cell by an arrow key's code (37 to 40) or Enter (13).
    void MoveCellByKey(int16_t& key);
    // The name under which the core knows the parameter of a displayed name.
    static std::string CoreParameterName(const std::string& displayedName);
    // Whether any value cell carries the change mark.
    bool HasChangedValues();
    // The REQUIRED variables document of the marked rows and of the rows whose boxes changed;
    // "" when there is nothing to apply.
    std::string ChangedVariablesDocument();
    // Sets one row's box in column 2, 3 or 5.
    void SetCheckCell(int32_t row, int32_t col, bool ticked);
    bool isSelected(int32_t row);
    // The row shown for a core name; 0 when none.
    int32_t rowOfCoreName(const std::string& coreName) const;
    // The entries of a HART common table; tables 2, 3, 4 and 6 to 26 are fetched once.
    std::shared_ptr<com::Collection<std::shared_ptr<PandevTables::TableEntry>>> GetCodeTable(int16_t tableId);
    // The value answer of one requested parameter; nothing when the value cannot be given.
    std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter>
    BuildAccessParameter(const std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>& requested,
                         com::Variant value);
    bool online() const { return m_bOnline; }

    std::shared_ptr<ui::Frame> Frame1;
    std::shared_ptr<ui::FlexGrid> VariableTable;
    std::shared_ptr<ui::TextBox> TextInput;
    std::shared_ptr<ui::ComboBox> CodeTableInput;
    std::shared_ptr<ui::MonthView> DateInput;
    std::shared_ptr<ui::Image> CheckedImage;
    std::shared_ptr<ui::Image> UncheckedImage;
    std::shared_ptr<ui::Image> DisabledImage;

protected:
    void m_objPlinthDtm_LockDataSet(const std::string& userName) override;
    void m_objPlinthDtm_UnlockDataSet(const std::string& userName) override;

private:
    // What a row needs of its parameter beyond the value the data set holds.
    struct RowParameter {
        fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
        int16_t tableCode = 0;
        int16_t size = 0;
        bool readable = false;
        bool writable = false;
    };
    // A row's flags; the row's RowData is its index.
    struct RowRecord {
        bool selected = false;
        bool persistent = false;
        bool persistentInitial = false;
        bool opc = false;
        bool opcInitial = false;
        // What the row needs of its parameter, as the fill found it, so per-row work needs no
        // look-up by name; nothing for a row not filled from the data set.
        std::optional<RowParameter> parameter;
    };
    // A parameter that is a row: its name in the core, what the row needs of it, and what its
    // row shows, made from the data set in the core's order, so that the fill in the order of
    // the names needs only this entry.
    struct ShownParameter {
        std::string name;
        RowParameter parameter;
        std::string typeText;
        std::string commandsText;
        std::string valueText;
        bool persistent = false;
        bool opc = false;
    };

    void build();
    void connectHandlers();
    void hideEditors();

    // --- rows ---
    // Makes m_shown from the data set as it stands: which parameters are rows, and their texts.
    // The entries of an earlier fill keep their room; the names' order stays while they do.
    void ListParameters();
    // Fills the grid from m_shown; with colourValues each value cell also takes the colour
    // RecolourValues gives it, in the same pass over the rows. Answers whether it wrote the rows.
    bool Showparameter(bool colourValues = false);
    // Showparameter, then RecolourValues: the colours come with the fill when it wrote the rows.
    void showColouredParameters();
    // Puts the numbers of the shown parameters into m_nameOrder, in the order of their names.
    void sortShownNames();
    // The value cell's text of a value the data set holds.
    std::string CellValueText(const PandevDtm::ShownValue& value, const RowParameter& parameter,
                              const std::string& coreName);
    std::string shownText(const std::string& coreName, const com::Variant& value, const PandevDtm::ValueFormat& format);
    std::string codeText(int32_t tableCode, const com::Variant& code, const std::string& coreName);
    com::Variant ValueText(const com::Variant& value, const std::string& coreName);
    // The text of a code in a table; the value itself for table 0 or when it has no text.
    com::Variant CodeTableText(int32_t tableCode, const com::Variant& value);
    std::string tableText(int32_t tableCode, int32_t code);
    // Keeps the code-table texts met while it lives; forgets them when the outermost one ends.
    class TableTextScope {
    public:
        explicit TableTextScope(ListControl& page) : m_page(page), m_kept(page.m_keepTableTexts) {
            m_page.m_keepTableTexts = true;
        }
        ~TableTextScope() {
            m_page.m_keepTableTexts = m_kept;
            if (!m_kept)
                m_page.m_tableTexts.clear();
        }
        TableTextScope(const TableTextScope&) = delete;
        TableTextScope& operator=(const TableTextScope&) = delete;

    private:
        ListControl& m_page;
        bool m_kept;
    };
    com::Variant ValueFromText(const com::Variant& text, const std::string& coreName);
    RowRecord* record(int32_t row);
    // What the row needs of its parameter: its record's, else that of the row of its name.
    const RowParameter* rowParameter(int32_t row);
    // The same for the row shown for a core name; nothing when none is.
    const RowParameter* rowParameterOf(const std::string& coreName);
    void forgetRowParameters();
    PandevDtm::ParameterListManager& parameterList() const;
    bool validCell(const std::string& coreName, const std::string& text);

    // One row's box and flag, the buttons left as they are; false for a row or column without one.
    bool setBox(int32_t row, int32_t col, bool ticked);
    void followSelection(bool ticked);

    // --- editing ---
    void HandleCellClick();
    void ShowTextInput(bool show);
    void ShowCodeTableInput(int16_t tableId);
    void ShowDateInput();
    // Flips the box of the current cell when the point lies on its picture.
    void FlipCheckAtPoint(float x, float y);
    void MarkIfChanged(const std::string& newText);
    void RecolourValues();
    bool writableRow(int32_t row);
    // The colour of a value cell: only a planning engineer writes, and only a writable value.
    bool valuesEditable();
    static int32_t valueColour(bool editable, bool writable);
    void commitTextInput(bool& cancel);
    void placeEditor(ui::Control& editor);

    void ButtonControl_Apply();
    void ButtonControl_OK();
    void ButtonControl_Cancel();
    void ButtonControl_Help();
    void ButtonControl_Read();
    void ButtonControl_Write();
    void readSelectedRows();
    bool writeSelectedRows();

    // --- the look of a running access ---
    void DisableEnableAllElements(bool enable);
    void GoOnline();
    void GoOffline();

    // --- live updates and the grid's own handling ---
    void connectCoreHandlers();
    // Rebuilds the core name to row index; after each fill and sort.
    void indexRows();
    // The text a value from the core shows in its row's cell: a read answer shows the process
    // values with two decimals, a live update as plain numbers.
    std::string deviceValueText(const std::string& coreName, int32_t row, fdt::Fdt_dataType type,
                                const com::Variant& value, bool live);
    // Shows a value from the core in the row's cell, unmarked. The row's value cell is left current: the caller suppresses cell events and puts its own cell
    // back once after all values, instead of twice per value.
    void showDeviceValue(int32_t row, const std::string& coreName, const std::shared_ptr<fdt::DtmVariable>& variable,
                         bool live);
    // The value a marked cell's text stands for: a code-table text's code, a hex text's bytes.
    com::Variant CellValue(const std::string& cellText, const std::string& coreName);
    bool IsHeaderRow(float y);
    void RememberPosition();
    void RestorePosition();
    void sortByColumn(int32_t col);
    void m_objParameterManager_ParameterChanged(std::string& parameterList);
    void m_objParameterManager_RestoreData();
    // What the user asked of a row: its tick for Read and Write, and a typed value not yet in the
    // data set. A restore of the data set keeps it.
    struct AskedOfRow {
        std::string name;
        bool selected = false;
        std::optional<std::string> typed;
    };
    std::vector<AskedOfRow> askedOfRows();
    void keepAsked(const std::vector<AskedOfRow>& asked);
    void m_objParameterManager_DeviceStatus(std::string& command, std::string& info);
    void m_objParameterManager_InformationAvailable(std::string& info);
    void m_objParameterListManager_ParameterRemoved();
    void VariableTable_MouseDown(int16_t button, int16_t shift, float x, float y);
    void VariableTable_MouseMove(int16_t button, int16_t shift, float x, float y);
    void VariableTable_DblClick();
    void VariableTable_EnterCell();
    void VariableTable_GotFocus();
    void VariableTable_Scroll();
    void UserControl_Resize();
    void VariableTable_KeyDown(int16_t& keyCode, int16_t shift);
    void VariableTable_KeyPress(int16_t& key);
    void VariableTable_MouseUp(int16_t button, int16_t shift, float x, float y);
    void VariableTable_LeaveCell();
    void CodeTableInput_KeyPress(int16_t& key);
    void CodeTableInput_KeyDown(int16_t& keyCode, int16_t shift);
    void CodeTableInput_Validate(bool& cancel);
    void closeCodeTableInput(int16_t& key);
    // A line picked in a code cell's list is the cell's value until the user changes it, whatever
    // is clicked next: the open list gives its pick to the cell it was opened on, then closes.
    void commitCodeTableInput();
    void DateInput_KeyPress(int16_t& key);
    void DateInput_KeyDown(int16_t& keyCode, int16_t shift);
    void closeDateInput(int16_t& key);
    void DateInput_DateClick(com::Date date);
    void TextInput_KeyPress(int16_t& key);
    void TextInput_LostFocus();
    void TextInput_Validate(bool& cancel);

    std::shared_ptr<dataaccess::IZEBDataAccess> m_objDataAccess;
    std::string m_sConnectionId;
    // Whether the rows were made from the data set (and not let go since).
    bool m_bListed = false;
    std::vector<RowRecord> m_rows;
    // How many rows are ticked for Read and Write.
    int32_t m_iSelectedRows = 0;
    // The parameters that are rows, in the core list's order.
    std::vector<ShownParameter> m_shown;
    // The numbers of m_shown's entries in the order of their names; emptied when a name or the
    // count changes.
    std::vector<uint32_t> m_nameOrder;
    // Whether the name index was made over the rows as a fill in m_nameOrder writes them, so a
    // fill in that same order needs no new one.
    bool m_rowIndexFollowsNameOrder = false;
    bool m_bPageReady = false;
    bool m_bApplyFailed = false;
    bool m_bClosing = false;
    bool m_bOnline = false;
    bool m_bSuppressCellEvents = false;
    bool m_bMouseOnHeader = false;
    bool m_bAllSelected = false;
    bool m_bAllPersistent = false;
    bool m_bAllOpc = false;
    int16_t m_iLastCol = 0;
    std::string m_strLastRowName;
    std::string m_sLastError;
    // What the core's account of the access says was not written: kept beside the device's last
    // word, so the status names the values as well as the refusal.
    std::string m_sNotWritten;
    // What the core's data access says the device warned of on the values it wrote, with what the
    // device holds.
    std::string m_sWarned;
    long m_lLastErrorType = 0;
    int16_t m_iMousePointer = 0;
    // Core name to grid row, so an answer finds its row without a scan.
    RowNameIndex m_rowIndex;
    // The code-table texts met while a fill or a live update runs (kept only then, as the
    // tables may change between): thousands of rows show a few codes, and the table server
    // walks its table for each.
    std::map<std::pair<int32_t, int32_t>, std::string> m_tableTexts;
    bool m_keepTableTexts = false;
    // Tables 2, 3, 4 and 6 to 26, fetched on first use.
    std::array<std::shared_ptr<com::Collection<std::shared_ptr<PandevTables::TableEntry>>>, 24> m_colCodeTables;
};

} // namespace PandevControls
