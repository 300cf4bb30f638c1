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

#include "fdt/IDtmActiveXControl.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/FlexGrid.h"
#include "ui/Frame.h"
#include "ui/Image.h"
#include "ui/TabDialog.h"
#include "ui/TextBox.h"
#include "ui/UserControl.h"

#include "com/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DataSetPorter {
class LoadSaveControl;
}
namespace PandevCommand {
class CXML_CmdParameter;
class CXML_FDT;
} // namespace PandevCommand
namespace plinth {
class DtmControlSupport;
class IGUISupport;
class InvokeIdGenerator;
class PlinthDtmMain;
class ResourceServer;
class UserMessageService;
} // namespace plinth
namespace xml {
class SchemaCache;
}

namespace FrameSmith {

class HARTEditControl : public ui::UserControl, public fdt::IDtmActiveXControl {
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

    static constexpr int16_t kSaveQuestionText = 1148;
    static constexpr int16_t kLoadedText = 1300;
    static constexpr int16_t kDeviceNameRequiredText = 1400;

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
    void SetUpParameterGrid();
    void FillFixedPickLists();
    void AddCommandNumber(int16_t number);
    bool ShowCommand(int16_t number, const std::string& extension, bool refill);
    void StoreCommand();
    void FillParameterNamePickList(ui::ComboBox& box);
    std::vector<std::string> SortedParameterNames();
    std::shared_ptr<PandevCommand::CXML_CmdParameter> FindParameter(const std::string& name);
    void FillParameterRow(const std::shared_ptr<PandevCommand::CXML_CmdParameter>& parameter);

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

private:
    void build();
    void connectHandlers();
    template <class... Args, class... Params>
    void connectHandler(com::Event<Args...>& event, void (HARTEditControl::*handler)(Params...));

    std::string text(int16_t id) const;
    std::shared_ptr<plinth::IGUISupport> guiSupport() const;
    bool commandTabShown() const;
    // The document's device type as the fields and the file bar give it, with the version text.
    void putDeviceType(const std::string& versionText);
    // The document's text, or nothing after the loader's error was shown.
    bool generate(std::string& text);
    // The version numbers of a loaded document into the file bar; a version text that is no
    // number leaves the bar's numbers as they were.
    void takeVersion(const std::string& versionText);
    // The file bar's language from a loaded language id.
    void takeLanguage(int32_t languageId);
    bool importCommands(PandevCommand::CXML_FDT& imported);
    bool importParameters(PandevCommand::CXML_FDT& imported);

    void DeviceCommentTextBox_LostFocus();
    void DeviceNameTextBox_LostFocus();
    void SSTab1_Click(int16_t previousTab);

    // Taken in Init, dropped by PrepareToRelease.
    std::weak_ptr<com::Object> m_objDtm;
    std::shared_ptr<plinth::PlinthDtmMain> m_objPlinthDtm;
    std::shared_ptr<plinth::DtmControlSupport> m_objDtmControlSupport;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::shared_ptr<plinth::InvokeIdGenerator> m_objInvokeIdGenerator;
    std::shared_ptr<PandevCommand::CXML_FDT> m_objFDT;
    std::string m_strInvokeId;
    std::string m_strResourceBase;
    std::string m_strProjectPath;

    bool m_bServiceFlag = false;
    int16_t m_iCurrentCommandNumber = kNoCommand;
    bool m_bCommandModified = false;
    bool m_bDocumentModified = false;
    std::string m_strLoadedDeviceName;
    int16_t m_iLoadedMfrId = 0;
    int16_t m_iLoadedDeviceType = 0;
    bool m_bReleasing = false;

    std::vector<com::Connection> m_connections;
};

} // namespace FrameSmith
