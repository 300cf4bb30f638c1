#pragma once
// The command definition editor (DTM function 120): the page edits one HART command definition
// document of one device type, its device name and comment, its commands with their request and
// response bytes and response codes, and its parameter definitions. Documents come and go through
// the file bar, which keeps the device type's versioned "cmd" files in the DTM's project folder;
// after every written save the page has the DTM reset its functions, which reloads the saved
// definitions.
//
// The frame owns the page and the DTM. The page refers to the DTM weakly, holds the kernel's
// services it takes in Init until PrepareToRelease drops them, and owns its document, schema
// cache and invoke-id generator. Its handlers hold the page weakly and return at once once the
// release began.

#include "common/EditorBase.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/TabDialog.h"
#include "ui/TextBox.h"

#include "com/Error.h"
#include "com/Event.h"
#include "com/Variant.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DataSetPorter {
class LoadSaveControl;
}
namespace PandevCommand {
class CXML_CmdParameter;
class CXML_CmdResponseCode;
class CXML_FDT;
class CXML_HARTCommand;
class CXML_ParameterName;
} // namespace PandevCommand
namespace plinth {
class InvokeIdGenerator;
}

namespace FrameSmith {

class ParameterVocabulary;

class HARTEditControl : public controls::EditorBase {
public:
    static constexpr const char* kProgId = "FrameSmith.HARTEditControl";
    static constexpr float kDesignWidth = 11580;
    static constexpr float kDesignHeight = 9210;
    // "No command chosen": above every command number a byte can carry.
    static constexpr int16_t kNoCommand = 256;
    // Answer Yes of a question with yes and no buttons (buttons 4).
    static constexpr long kYes = 6;
    static constexpr long kYesNoButtons = 4;
    // A language id with this bit set names the language's primary id in a saved document.
    static constexpr int16_t kLanguageBit = 1024;

    static constexpr int16_t kCommandTab = 0;
    static constexpr int16_t kParameterTab = 1;
    static constexpr int16_t kSaveQuestionText = 1148;
    static constexpr int16_t kLoadedText = 1300;
    static constexpr int16_t kDeviceNameRequiredText = 1400;
    static constexpr int16_t kIdentityBeyondText = 1321;
    static constexpr int16_t kRepeatedParameterText = 1322;
    static constexpr int16_t kNoDefinitionsText = 1324;
    static constexpr int16_t kOtherDefinitionsText = 1325;
    static constexpr int16_t kRepeatedCommandText = 1326;
    static constexpr int16_t kImpossibleSizeText = 1327;

    static std::shared_ptr<HARTEditControl> create();
    std::string typeName() const override { return "HARTEditControl"; }

    // --- IDtmActiveXControl ---
    bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) override;
    bool PrepareToRelease() override;

    // --- handlers of the file bar ---
    void OnLoadButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile);
    void OnImportButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile);
    void OnSaveButtonClick(std::string& p_str_XMLFilename);
    void OnSaveAsButtonClick(std::string& p_str_XMLFilename);

    // --- the document ---
    // Stores the shown command when needed and writes the document under the file bar's current
    // name (the save before another file is loaded). False when nothing was written.
    bool BuildDocument();
    // Whether the file bar still names the shown document's device type, or a new, non-empty
    // device name goes with the new one.
    bool CheckDeviceIdentity();
    void ShowDocument();
    void LocalizeTabControls();

    // --- the command view, its grids and the parameter grid ---
    void SetUpRequestGrid();
    void SetUpResponseGrid();
    void SetUpResponseCodeGrid(int16_t commandNumber, const std::string& commandExtension);
    void FillFixedPickLists();

    // --- choosing, showing, storing, stepping and removing commands ---
    static constexpr int16_t kCommandNumberText = 1236;
    static constexpr int16_t kStoredText = 1237;
    static constexpr int16_t kStoredAfterText = 1238;
    // The extension as the page keeps it: 0 to 255 as decimal text; empty when a number is too
    // large to convert.
    std::string Validatesubcmd(com::Variant& p_strsubcmd);
    // A whole number from least to largest as the user typed it into one of the editor's fields:
    // "7,5" is no 75 and "9,999" no 9999; nothing for any other text.
    static std::optional<int32_t> TypedWholeNumber(const std::string& text, int32_t least, int32_t largest);
    void AddCommandNumber(int16_t number);
    bool ShowCommand(int16_t number, const std::string& extension, bool refill);
    void ClearCommandView();
    // Whether the shown command could not be shown whole: it is then neither edited nor stored.
    bool commandLocked() const { return m_bCommandLocked; }
    void SelectCommandNumber();
    void SelectCommandExtension();
    void FillExtensionList(int16_t number);
    void ShowParameterRow(ui::FlexGrid& grid, const std::shared_ptr<PandevCommand::CXML_ParameterName>& reference,
                          int32_t row);
    void StoreCommand();
    bool ReadResponseCodeRow(PandevCommand::CXML_CmdResponseCode& code, int32_t row);
    int16_t currentCommandNumber() const { return m_iCurrentCommandNumber; }
    void FillParameterNamePickList(ui::ComboBox& box);
    std::vector<std::string> SortedParameterNames();
    std::shared_ptr<PandevCommand::CXML_CmdParameter> FindParameter(const std::string& name);

    // --- the parameter grid and the document's parameter definitions ---
    // Data rows the parameter grid holds; also the grid's rows after set-up.
    static constexpr int32_t kParameterRows = 500;
    static constexpr int16_t kParameterRemovedText = 1235;
    static constexpr int16_t kParameterUsedText = 1240;
    static constexpr int16_t kParameterAddedText = 1243;
    static constexpr int16_t kParameterUpdatedText = 1244;
    void SetUpParameterGrid();
    void FitParameterNameColumn();
    void FillParameterRow(const std::shared_ptr<PandevCommand::CXML_CmdParameter>& parameter);
    void AddParameterFromRow(int32_t row);
    void UpdateParameterFromRow(const std::string& oldName, const std::string& newName, int32_t row);
    void RemoveParameter(const std::string& name);
    void SetParameterCheckCell(int32_t row, int32_t col, bool state);
    void ToggleParameterCheckCell(float x, float y);
    void CommitParameterCell();
    void ApplyDefaultSize(ui::FlexGrid& grid);
    bool IsSizeValid(const ui::FlexGrid& grid, const std::string& sizeText) const;
    bool IsParameterNameUnique(const ui::FlexGrid& grid, const std::string& name) const;
    int32_t parameterRowCount() const { return m_lParameterRowCount; }
    // The OPC (column 3) or persistent (column 4) mark of a grid row.
    bool parameterMark(int32_t row, int32_t col) const;

    // --- the command grids and their in-place editors ---
    static constexpr int32_t kByteListRows = 500;
    static constexpr int32_t kResponseCodeRows = 20;
    static constexpr int16_t kByteListLimitText = 1239;
    static constexpr int16_t kResponseCodeText = 1241;
    // Whether the view may change the command: the standard commands only for service.
    bool IsCommandEditable(int16_t number, const std::string& extension) const;
    void SetUpByteListGrid(ui::FlexGrid& grid, int16_t commandNumber, const std::string& extension);
    void FitNameColumn(ui::FlexGrid& grid);
    void FitDescriptionColumn();
    bool IsComboColumn(const ui::FlexGrid& grid) const;
    bool IsTextColumn(const ui::FlexGrid& grid) const;
    bool IsRowComplete(const ui::FlexGrid& grid, int32_t row) const;
    bool IsRowEmpty(const ui::FlexGrid& grid, int32_t row) const;
    bool IsTextBoxOnCell(const ui::FlexGrid& grid, const ui::TextBox& textBox) const;
    bool IsComboBoxOnCell(const ui::FlexGrid& grid, const ui::ComboBox& comboBox) const;
    void PlaceComboBox(ui::FlexGrid& grid, ui::ComboBox& comboBox);
    void PlaceTextBox(ui::FlexGrid& grid, ui::TextBox& textBox);
    void ShowCellEditor(ui::Control& editor);
    void HideCellEditors();
    void CommitByteListEntry(ui::FlexGrid& grid, ui::ComboBox& comboBox, int32_t& rowCount);
    void DeleteGridRow(ui::FlexGrid& grid, int32_t row, int32_t rowCount);
    void CopyByteList(ui::FlexGrid& source, ui::FlexGrid& target);
    bool IsResponseCodeUnique(const std::string& codeText) const;
    void CommitResponseCode(ui::FlexGrid& grid, ui::TextBox& textBox, ui::ComboBox& comboBox, int32_t& rowCount);
    // A click on a grid: on the header row it sorts the data rows; on a cell it opens its editor.
    void HandleGridClick(ui::FlexGrid& grid, ui::TextBox* textBox, ui::ComboBox& list, int32_t rowCount);
    void RememberGridPosition(const ui::FlexGrid& grid);
    void RestoreGridPosition(ui::FlexGrid& grid);

    // --- the page's layout ---
    void LayOutPage();

    int32_t requestRowCount() const { return m_lRequestRowCount; }
    int32_t responseRowCount() const { return m_lResponseRowCount; }
    int32_t responseCodeRowCount() const { return m_lResponseCodeRowCount; }
    // The remembered column and column-0 text of a grid, by its name; nothing when none.
    std::optional<std::pair<int32_t, std::string>> rememberedPosition(const std::string& gridName) const;

    // --- state, for the page's hosts and tests ---
    const std::shared_ptr<PandevCommand::CXML_FDT>& document() const { return m_objFDT; }
    bool documentModified() const { return m_bDocumentModified; }
    bool commandModified() const { return m_bCommandModified; }
    bool serviceFlag() const { return m_bServiceFlag; }
    bool releasing() const { return m_bReleasing; }

    // --- the form ---
    std::shared_ptr<ui::Frame> DeviceInformationFrame;
    std::shared_ptr<ui::TextBox> DeviceNameTextBox;
    std::shared_ptr<ui::TextBox> DeviceCommentTextBox;
    std::shared_ptr<ui::TabDialog> SSTab1;
    std::shared_ptr<DataSetPorter::LoadSaveControl> LoadSaveControl1;
    // Tab 0, Command Definition.
    std::shared_ptr<ui::ComboBox> CommandNumberComboBox;
    std::shared_ptr<ui::ComboBox> CommandExtensionComboBox;
    std::shared_ptr<ui::ComboBox> CommandTypeComboBox;
    std::shared_ptr<ui::TextBox> CommandPriorityTextBox;
    std::shared_ptr<ui::TextBox> CommandCommentTextBox;
    std::shared_ptr<ui::Frame> RequestFrame;
    std::shared_ptr<ui::FlexGrid> MSFlexGridRequest;
    std::shared_ptr<ui::CommandButton> ClearButton;
    std::shared_ptr<ui::CommandButton> RequestToResponseButton;
    std::shared_ptr<ui::CommandButton> ResponseToRequestButton;
    std::shared_ptr<ui::CommandButton> PreviousCommand;
    std::shared_ptr<ui::CommandButton> NextCommand;
    std::shared_ptr<ui::Frame> ResponseFrame;
    std::shared_ptr<ui::FlexGrid> MSFlexGridResponse;
    std::shared_ptr<ui::Frame> ResponseCodeFrame;
    std::shared_ptr<ui::FlexGrid> MSFlexGridResponseCodes;
    std::shared_ptr<ui::ComboBox> GridRequestComboBox;
    std::shared_ptr<ui::ComboBox> GridResponseComboBox;
    std::shared_ptr<ui::ComboBox> GridCodeComboBox;
    std::shared_ptr<ui::TextBox> GridCodeTextBox;
    std::shared_ptr<ui::CheckBox> ReqShiftTabCheckBox;
    std::shared_ptr<ui::CheckBox> ReqTabCheckBox;
    std::shared_ptr<ui::CheckBox> RspShiftTabCheckBox;
    std::shared_ptr<ui::CheckBox> RspTabCheckBox;
    std::shared_ptr<ui::CheckBox> CodeShiftTabCheckBox;
    std::shared_ptr<ui::CheckBox> CodeTabCheckBox;
    std::shared_ptr<ui::Image> CheckedImage;
    std::shared_ptr<ui::Image> UncheckedImage;
    std::shared_ptr<ui::Image> DisabledImage;
    // Tab 1, Parameter Definition.
    std::shared_ptr<ui::FlexGrid> MSFlexGridParameter;
    std::shared_ptr<ui::ComboBox> GridParamComboBox;
    std::shared_ptr<ui::TextBox> GridParamTextBox;

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    void build();
    void connectHandlers();
    template <class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (HARTEditControl::*handler)(Params...));

    bool commandTabShown() const;
    // The document's device type as the fields and the file bar give it, with the version text.
    void putDeviceType(const std::string& versionText);
    // The document's text, or nothing after the loader's error was shown.
    bool generate(std::string& text);
    // Why the page cannot take a loaded document as a whole; empty when it can.
    std::string refusalOf(PandevCommand::CXML_FDT& loaded) const;
    // The name of the DTM's device type; empty when it has none.
    std::string dtmDeviceName() const;
    // The version numbers of a loaded document into the file bar; a version text that is no
    // number leaves the bar's numbers as they were.
    void takeVersion(const std::string& versionText);
    // The file bar's language from a loaded language id.
    void takeLanguage(int32_t languageId);
    // Why the open document cannot take the imported one whole; empty when it can.
    std::string importRefusalOf(PandevCommand::CXML_FDT& imported) const;
    // Why the document is not of the definitions the file bar edits; empty when it is, or names none.
    std::string identityRefusalOf(PandevCommand::CXML_FDT& imported) const;
    bool importCommands(PandevCommand::CXML_FDT& imported);
    bool importParameters(PandevCommand::CXML_FDT& imported);

    void DeviceCommentTextBox_LostFocus();
    void DeviceNameTextBox_LostFocus();
    void SSTab1_Click(int16_t previousTab);
    // The command grids' handlers.
    void connectGridHandlers();
    int16_t shownCommandNumber() const;
    bool shownCommandEditable() const;
    int32_t& rowCountOf(const ui::FlexGrid& grid);
    void MSFlexGridRequest_Click();
    void MSFlexGridResponse_Click();
    void MSFlexGridResponseCodes_Click();
    void MSFlexGridRequest_Scroll();
    void MSFlexGridResponse_Scroll();
    void MSFlexGridResponseCodes_Scroll();
    void MSFlexGridResponseCodes_LeaveCell();
    void GridRequestComboBox_Click();
    void GridResponseComboBox_Click();
    void GridList_KeyDown(int16_t& keyCode, int16_t shift);
    void GridCodeTextBox_Validate(bool& cancel);
    void GridCodeTextBox_LostFocus();
    void GridCodeComboBox_Click();
    void GridCodeComboBox_LostFocus();
    void RequestToResponseButton_Click();
    void ResponseToRequestButton_Click();
    // The command fields' and buttons' handlers.
    void connectCommandHandlers();
    // The number field's check: false after the refusal was shown and the field emptied.
    bool IsCommandNumberAccepted();
    bool IsPriorityAccepted();
    void refusePriority();
    void enableCommandControls(bool enabled);
    void lockCommand(const PandevCommand::CXML_HARTCommand& command, const com::Error& failure);
    void CommandField_GotFocus();
    void CommandNumberComboBox_KeyPress(int16_t& keyAscii);
    void CommandNumberComboBox_Validate(bool& cancel);
    void CommandExtensionComboBox_KeyPress(int16_t& keyAscii);
    void CommandCommentTextBox_Change();
    void CommandPriorityTextBox_Validate(bool& cancel);
    void CommandTypeComboBox_Validate(bool& cancel);
    void NextCommand_Click();
    void PreviousCommand_Click();
    // Steps forward or back: through the shown number's extensions, then to the neighbouring number.
    void StepCommand(bool forward);
    void ClearButton_Click();
    // The parameter grid's handlers.
    void connectParameterHandlers();
    void fillParameterRow(const std::shared_ptr<PandevCommand::CXML_CmdParameter>& parameter,
                          const ParameterVocabulary& vocabulary);
    // The refusal of a change to a parameter that commands use.
    void refuseParameterChange();
    void MSFlexGridParameter_Click();
    void MSFlexGridParameter_MouseDown(int16_t button, int16_t shift, float x, float y);
    void MSFlexGridParameter_MouseUp(int16_t button, int16_t shift, float x, float y);
    void MSFlexGridParameter_Scroll();
    void GridParamTextBox_KeyPress(int16_t& keyAscii);
    void GridParamComboBox_Click();
    // The header click's sort: the pending edit is taken first, the editors leave the cells.
    void SortGridByHeader(ui::FlexGrid& grid, int32_t rowCount);
    void takePendingEdit(const ui::FlexGrid& grid);
    void moveCellEditorsOffTheCells();
    // Left of every grid: no cell lies under the editor, so it commits nothing until placed again.
    static void moveOffTheCells(ui::Control& editor);
    void connectLayoutHandlers();
    void UserControl_GotFocus();

    // Sets a flag for its lifetime and gives it back its earlier value.
    class RaisedFlag {
    public:
        explicit RaisedFlag(bool& flag) : m_flag(flag), m_previous(flag) { flag = true; }
        ~RaisedFlag() { m_flag = m_previous; }
        RaisedFlag(const RaisedFlag&) = delete;
        RaisedFlag& operator=(const RaisedFlag&) = delete;

    private:
        bool& m_flag;
        bool m_previous;
    };
    // The mark table of a check column (3 OPC, 4 persistent) at a grid row; nothing elsewhere.
    bool* markAt(int32_t row, int32_t col);

    // Taken in Init, dropped by PrepareToRelease.
    std::shared_ptr<plinth::InvokeIdGenerator> m_objInvokeIdGenerator;
    std::shared_ptr<PandevCommand::CXML_FDT> m_objFDT;
    std::string m_strProjectPath;

    bool m_bServiceFlag = false;
    int16_t m_iCurrentCommandNumber = kNoCommand;
    bool m_bCommandModified = false;
    bool m_bCommandLocked = false;
    bool m_bDocumentModified = false;
    std::string m_strLoadedDeviceName;
    int16_t m_iLoadedMfrId = 0;
    int16_t m_iLoadedDeviceType = 0;
    bool m_bReleasing = false;

    int32_t m_lRequestRowCount = 0;
    int32_t m_lResponseRowCount = 0;
    int32_t m_lResponseCodeRowCount = 0;
    // By grid name: the current column and the column-0 text of the row last clicked.
    std::map<std::string, std::pair<int32_t, std::string>, std::less<>> m_gridPositions;
    int32_t m_lParameterRowCount = 0;
    // Set while the page itself fills the parameter grid or moves its current cell: the cell
    // leaves this causes commit nothing.
    bool m_bGridBusy = false;
    // The marks of grid rows 0 to 500, by row.
    std::array<bool, kParameterRows + 1> m_bOPCFlags{};
    std::array<bool, kParameterRows + 1> m_bPersistentFlags{};

    std::vector<com::Connection> m_connections;
};

// The connection holds the page weakly; once the release began a handler returns at once.
template <class... Args, class... Params>
void HARTEditControl::connectHandler(com::Event<Args...>& event, void (HARTEditControl::*handler)(Params...)) {
    std::weak_ptr<HARTEditControl> weak = std::static_pointer_cast<HARTEditControl>(shared_from_this());
    m_connections.push_back(event.connect([weak, handler](Args... args) {
        const auto page = weak.lock();
        if (!page || page->releasing())
            return;
        // An error a handler raises is the user's to see, there: it never leaves the editor.
        if (const auto failure = com::trap([&] { ((*page).*handler)(args...); }))
            page->showHandlerFailure(*failure);
    }));
}

} // namespace FrameSmith
