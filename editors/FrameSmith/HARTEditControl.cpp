// HARTEditControl: the form, the life cycle, the file bar's four handlers and showing a document.
#include "FrameSmith/HARTEditControl.h"

#include "DataSetPorter/EditorFiles.h"
#include "DataSetPorter/LoadSaveControl.h"
#include "FrameSmith/ParameterVocabulary.h"
#include "PandevCommand/CXMLLoad.h"
#include "PandevCommand/CXML_CmdParameter.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "common/FormLayout.h"
#include "common/Localization.h"
#include "common/VersionNumbers.h"
#include "core/dtm/RegManagement.h"
#include "core/hart/FieldSize.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/IFdtContainer.h"
#include "fdt/Language.h"
#include "fdt/VersionInformation.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/IGUISupport.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/Label.h"
#include "ui/Picture.h"
#include "ui/Screen.h"
#include "xml/SchemaCache.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Paths.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_set>
#include <utility>

namespace FrameSmith {

namespace {

// Runs the editing page for a HART command document: it builds the controls, ties them to a DTM
// and moves the document between the file bar and the two tabs. The page has to be created first
// and then given its DTM by Init, which connects the handlers. A load replaces the shared document
// m_objFDT after checks, an import merges into it, and both end in ShowDocument. A save goes the
// other way: page values are written into the document, turned into XML and handed to the bar. Two
// modified flags, for the open command and for the document, decide about questions and version
// numbers.
constexpr const char* kHARTEditControlSource = "HARTEditControl";
constexpr const char* kCommandSchema = "\\..\\XML\\PandevCommandSchema.xml";
constexpr const char* kFileKind = "cmd";
// Numbers of the localized tab captions, which LocalizeTabControls looks up through text().
constexpr int16_t kCommandTabText = 1203;
constexpr int16_t kParameterTabText = 1204;
// Command numbers the number field can show.
constexpr int16_t kShownCommandLimit = 1024;
constexpr int16_t kRightAligned = 1;
constexpr int16_t kCentred = 2;
constexpr int16_t kDropDownList = 2;

// The hourglass while a document is shown, the default pointer again however showing ends.
class BusyPointer {
public:
    BusyPointer() { ui::Screen::setMousePointer(ui::Screen::kPointerHourglass); }
    ~BusyPointer() { ui::Screen::setMousePointer(ui::Screen::kPointerDefault); }
    // A copy would put the default pointer back when it ended, while the first object still stands
    // for a running operation.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// The service entry "Service" unlocks the standard commands when it holds a "1". A missing entry
// must not: the lookup's usual default, the DTM's version text, holds one.
bool ServiceFlagOfEntry() {
    std::string service = PandevDtm::GetServiceEntry("Service", "");
    if (service.empty())
        service = "0";
    // The digit counts wherever it stands in the entry, so "1" and "10" both give true, while "0"
    // and an empty entry give false.
    return service.find('1') != std::string::npos;
}

// Brings a command extension to the form in which imports compare it: " a" and "A" both become
// "A", so they count as the same sub-command.
std::string commandKey(const std::string& extension) { return com::UCase(com::Trim(extension)); }

} // namespace

// The page is already owned by a shared pointer when build runs. No handler is connected yet: the
// controls exist after this call, but events reach the page only once Init has run.
std::shared_ptr<HARTEditControl> HARTEditControl::create() {
    auto page = std::make_shared<HARTEditControl>();
    page->build();
    return page;
}

// Creates the controls from four tables and then sets what the tables leave out: alignment, list
// style, pictures and visibility. The tables run in a fixed order, because rows refer to
// containers such as SSTab1 by name and those have to exist first.
void HARTEditControl::build() {
    using controls::plain;
    using controls::row;
    using L = ui::Label;
    using P = HARTEditControl;
    // The tables are static and hold member pointers instead of controls, so one copy serves each
    // page that is built. A row ties a control to its member; a plain entry has no member and can
    // be reached later by its name alone.
    static const controls::FormLayout<HARTEditControl> kPageForm = {
        row(&P::DeviceInformationFrame, "DeviceInformationFrame", {120, 120, 11295, 1095}, {.tag = "1200", .caption = "Device Information"}),
        plain<L, P>("Label4", {360, 285, 1095, 315}, {.tag = "1201", .caption = "Device Name:", .container = "DeviceInformationFrame"}),
        plain<L, P>("Label5", {120, 650, 1335, 315}, {.tag = "1202", .caption = "Device Comment:", .container = "DeviceInformationFrame"}),
        row(&P::DeviceNameTextBox, "DeviceNameTextBox", {1680, 360, 9615, 315}, {.caption = " ", .toolTipText = "1223"}),
        row(&P::DeviceCommentTextBox, "DeviceCommentTextBox", {1680, 720, 9615, 315}, {.caption = " ", .toolTipText = "1224"}),
        row(&P::SSTab1, "SSTab1", {120, 1320, 11295, 6375}),
    };
    static const controls::FormLayout<HARTEditControl> kCommandTabForm = {
        plain<L, P>("Label2", {120, 525, 375, 255}, {.tag = "1205", .caption = "Cmd:", .container = "SSTab1"}),
        row(&P::CommandNumberComboBox, "CommandNumberComboBox", {600, 480, 735, 315}, {.caption = " ", .toolTipText = "1225", .container = "SSTab1"}),
        plain<L, P>("Label7", {1440, 525, 735, 255}, {.tag = "1206", .caption = "SubCmd:", .container = "SSTab1"}),
        row(&P::CommandExtensionComboBox, "CommandExtensionComboBox", {2280, 480, 855, 315}, {.caption = " ", .toolTipText = "1226", .container = "SSTab1"}),
        plain<L, P>("Label3", {3120, 525, 495, 255}, {.tag = "1207", .caption = "Type:", .container = "SSTab1"}),
        row(&P::CommandTypeComboBox, "CommandTypeComboBox", {3720, 480, 855, 315}, {.toolTipText = "1227", .container = "SSTab1"}),
        plain<L, P>("Label6", {4560, 525, 615, 255}, {.tag = "1208", .caption = "Priority:", .container = "SSTab1"}),
        row(&P::CommandPriorityTextBox, "CommandPriorityTextBox", {5280, 480, 495, 315}, {.caption = "100", .toolTipText = "1228", .container = "SSTab1"}),
        plain<L, P>("Label1", {5840, 525, 1095, 255}, {.tag = "1230", .caption = "Description:", .container = "SSTab1"}),
        row(&P::CommandCommentTextBox, "CommandCommentTextBox", {7080, 480, 4095, 315}, {.caption = " ", .toolTipText = "1229", .container = "SSTab1"}),
        row(&P::RequestFrame, "RequestFrame", {120, 840, 5175, 3975}, {.tag = "1209", .caption = "Request Definition", .container = "SSTab1"}),
        row(&P::MSFlexGridRequest, "MSFlexGridRequest", {240, 1080, 4935, 3615}, {.toolTipText = "1231", .container = "SSTab1"}),
        row(&P::ClearButton, "ClearButton", {5260, 1215, 775, 495}, {.tag = "1215", .caption = "&Remove    Cmd", .toolTipText = "1245", .container = "SSTab1"}),
        row(&P::RequestToResponseButton, "RequestToResponseButton", {5445, 2040, 400, 400}, {.toolTipText = "1246", .container = "SSTab1"}),
        row(&P::ResponseToRequestButton, "ResponseToRequestButton", {5445, 2520, 400, 400}, {.toolTipText = "1247", .container = "SSTab1"}),
        row(&P::PreviousCommand, "PreviousCommand", {5220, 3240, 400, 400}, {.toolTipText = "1248", .container = "SSTab1"}),
        row(&P::NextCommand, "NextCommand", {5670, 3240, 400, 400}, {.toolTipText = "1249", .container = "SSTab1"}),
        row(&P::ResponseFrame, "ResponseFrame", {6120, 840, 5055, 3975}, {.tag = "1210", .caption = "Response Definition", .container = "SSTab1"}),
        row(&P::MSFlexGridResponse, "MSFlexGridResponse", {6240, 1080, 4815, 3615}, {.toolTipText = "1232", .container = "SSTab1"}),
        row(&P::ResponseCodeFrame, "ResponseCodeFrame", {120, 5040, 11055, 1335}, {.tag = "1211", .caption = "User-defined Response Codes", .container = "SSTab1"}),
        row(&P::MSFlexGridResponseCodes, "MSFlexGridResponseCodes", {240, 5280, 10815, 975}, {.toolTipText = "1233", .container = "SSTab1"}),
        row(&P::GridRequestComboBox, "GridRequestComboBox", {5280, 3720, 735, 315}, {.container = "SSTab1"}),
        row(&P::GridResponseComboBox, "GridResponseComboBox", {5280, 4080, 735, 315}, {.container = "SSTab1"}),
        row(&P::GridCodeComboBox, "GridCodeComboBox", {5280, 4560, 735, 315}, {.container = "SSTab1"}),
        row(&P::GridCodeTextBox, "GridCodeTextBox", {5520, 1080, 255, 285}, {.container = "SSTab1"}),
        row(&P::ReqShiftTabCheckBox, "ReqShiftTabCheckBox", {600, 1080, 255, 255}, {.caption = "Check1", .container = "SSTab1"}),
        row(&P::ReqTabCheckBox, "ReqTabCheckBox", {3600, 1080, 255, 255}, {.caption = "Check1", .container = "SSTab1"}),
        row(&P::RspShiftTabCheckBox, "RspShiftTabCheckBox", {6720, 1080, 255, 255}, {.caption = "Check1", .container = "SSTab1"}),
        row(&P::RspTabCheckBox, "RspTabCheckBox", {9600, 1080, 255, 255}, {.caption = "Check1", .container = "SSTab1"}),
        row(&P::CodeShiftTabCheckBox, "CodeShiftTabCheckBox", {480, 5280, 255, 255}, {.caption = "Check1", .container = "SSTab1"}),
        row(&P::CodeTabCheckBox, "CodeTabCheckBox", {2640, 5280, 255, 255}, {.caption = "Check1", .container = "SSTab1"}),
        row(&P::CheckedImage, "CheckedImage", {5280, 840, 165, 165}, {.container = "SSTab1"}),
        row(&P::UncheckedImage, "UncheckedImage", {5520, 840, 165, 165}, {.container = "SSTab1"}),
        row(&P::DisabledImage, "DisabledImage", {5760, 840, 165, 165}, {.container = "SSTab1"}),
    };
    static const controls::FormLayout<HARTEditControl> kParameterTabForm = {
        row(&P::MSFlexGridParameter, "MSFlexGridParameter", {240, 840, 10815, 5295}, {.toolTipText = "1234", .container = "SSTab1"}),
        row(&P::GridParamComboBox, "GridParamComboBox", {360, 480, 1215, 315}, {.container = "SSTab1"}),
        row(&P::GridParamTextBox, "GridParamTextBox", {1680, 480, 255, 285}, {.container = "SSTab1"}),
    };
    // The file bar comes last, so that a reader of the form finds the tabs' controls beside the tabs.
    static const controls::FormLayout<HARTEditControl> kFileBarForm = {
        row(&P::LoadSaveControl1, "LoadSaveControl1", {180, 7920, 11115, 1095}),
    };
    Move(0, 0, kDesignWidth, kDesignHeight);
    kPageForm.build(*this);
    // The tab count is set before the captions that refer to the tabs. These captions are the
    // fallback shown when LocalizeTabControls cannot fetch a text.
    SSTab1->setTabs(2);
    SSTab1->setTabCaption(kCommandTab, "Command Definition");
    SSTab1->setTabCaption(kParameterTab, "Parameter Definition");
    // The command tab is selected before its controls are built, as the parameter tab is before
    // its own. Keep selection and build together when adding a table for a tab.
    SSTab1->setTab(kCommandTab);
    kCommandTabForm.build(*this);
    // The form was designed with the Parameter Definition tab shown.
    SSTab1->setTab(kParameterTab);
    kParameterTabForm.build(*this);
    kFileBarForm.build(*this);

    // These labels have no member, so they are fetched by the names used in the tables; a label
    // renamed there must be renamed here. The cast is unchecked, so the list may hold names of
    // labels only.
    for (const auto* name : {"Label4", "Label5", "Label2", "Label7", "Label3", "Label6", "Label1"})
        std::static_pointer_cast<ui::Label>(Controls().Item(name))->setAlignment(kRightAligned);
    CommandPriorityTextBox->setAlignment(kCentred);
    // The command number and extension boxes are left out of this list on purpose of use:
    // ShowDocument writes text straight into the number box.
    for (const auto& list : {CommandTypeComboBox, GridRequestComboBox, GridResponseComboBox, GridCodeComboBox, GridParamComboBox})
        list->setStyle(kDropDownList);
    const std::pair<std::shared_ptr<ui::CommandButton>, const char*> triangles[] = {
        {RequestToResponseButton, "TriangleRight"},
        {ResponseToRequestButton, "TriangleLeft"},
        {PreviousCommand, "TriangleDown"},
        {NextCommand, "TriangleUp"},
    };
    // The button is switched to the graphical style before it receives its picture. Note the
    // directions: PreviousCommand carries the downward triangle, NextCommand the upward one.
    for (const auto& [button, picture] : triangles) {
        button->setStyle(ui::CommandButton::kStyleGraphical);
        button->setPicture(ui::Picture::embedded(picture, 19, 19));
    }
    CheckedImage->setPicture(ui::Picture::embedded("Checked", 11, 11));
    UncheckedImage->setPicture(ui::Picture::embedded("Unchecked", 11, 11));
    DisabledImage->setPicture(ui::Picture::embedded("Disabled", 11, 11));
    // Cell editors and check mark pictures have mere parking places in the tables.
    // GridCodeTextBox, for one, starts at 5520, between the request grid, which ends at 5175, and
    // the response grid, which begins at 6240. Left visible, they would lie about on the page, so
    // they start hidden.
    const std::shared_ptr<ui::Control> editors[] = {
        GridRequestComboBox, GridResponseComboBox, GridCodeComboBox, GridCodeTextBox, ReqShiftTabCheckBox,
        ReqTabCheckBox, RspShiftTabCheckBox, RspTabCheckBox, CodeShiftTabCheckBox, CodeTabCheckBox,
        CheckedImage, UncheckedImage, DisabledImage, GridParamComboBox, GridParamTextBox,
    };
    for (const auto& editor : editors)
        editor->setVisible(false);
}

// Connects the file bar, the two device fields, the tab and then the groups for grids, commands,
// parameters and layout. Old connections are dropped first, so that a second Init does not leave a
// handler connected twice and running twice for one event.
void HARTEditControl::connectHandlers() {
    m_connections.clear();
    connectHandler(LoadSaveControl1->LoadButtonClick, &HARTEditControl::OnLoadButtonClick);
    connectHandler(LoadSaveControl1->ImportButtonClick, &HARTEditControl::OnImportButtonClick);
    connectHandler(LoadSaveControl1->SaveButtonClick, &HARTEditControl::OnSaveButtonClick);
    connectHandler(LoadSaveControl1->SaveAsButtonClick, &HARTEditControl::OnSaveAsButtonClick);
    connectHandler(DeviceCommentTextBox->LostFocus, &HARTEditControl::DeviceCommentTextBox_LostFocus);
    connectHandler(DeviceNameTextBox->LostFocus, &HARTEditControl::DeviceNameTextBox_LostFocus);
    connectHandler(SSTab1->Click, &HARTEditControl::SSTab1_Click);
    connectGridHandlers();
    connectCommandHandlers();
    connectParameterHandlers();
    connectLayoutHandlers();
}

// Both ways of saving ask this before StoreCommand, since a pending command edit is taken from the
// command tab's controls while that tab is shown.
bool HARTEditControl::commandTabShown() const { return SSTab1->tab() == kCommandTab; }

// Ties the page to its DTM and prepares it for work. The body runs inside one trap: the first step
// that fails ends it, the steps before it stay done, and the caller gets false.
bool HARTEditControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    m_bReleasing = false;
    const auto failure = com::trap([&] {
        // Comes first because guiSupport, used on the next line, and the services passed to the
        // bar further down depend on what is taken here.
        takeKernel(std::move(dtm), invokeId);
        const auto gui = guiSupport();
        m_strProjectPath = gui->ProjectRelatedPath();

        // An empty document stands in until a file is loaded, so an import or a save has something
        // to work on without a load before it.
        m_objFDT = std::make_shared<PandevCommand::CXML_FDT>();

        SetUpRequestGrid();
        SetUpResponseGrid();
        SetUpResponseCodeGrid(255, "0");
        SetUpParameterGrid();
        FillFixedPickLists();

        // Cleared after the grids and pick lists have been filled and before handlers are
        // connected, so the page starts with nothing to save.
        m_bCommandModified = false;
        m_bDocumentModified = false;

        // Must precede LoadSave_Initialize, which is handed the cache, and the loads, which pass
        // it to the XML loader.
        createSchemaCache(kCommandSchema);

        m_objInvokeIdGenerator = std::make_shared<plinth::InvokeIdGenerator>();

        m_bServiceFlag = ServiceFlagOfEntry();

        // With no current command, ShowDocument falls back to the lowest command number in the
        // document.
        m_iCurrentCommandNumber = kNoCommand;

        // The automatic load of the next step reaches the page through these.
        connectHandlers();
        LoadSaveControl1->setEditSuffix(kFileKind);
        const auto deviceType = com::required(gui->DeviceType(), kHARTEditControlSource, "The DTM has no device type");
        const auto version = deviceType->VersionInformation();
        // A device type without version information gives an empty text, and the bar then keeps
        // the version numbers it has. Otherwise "2.5" sets major 2 and minor 5.
        const std::string versionText = version ? version->version() : std::string();
        if (!versionText.empty()) {
            LoadSaveControl1->setXmlMajorversion(controls::MajorVersionNumber(versionText));
            LoadSaveControl1->setXMLMinorVersion(controls::MinorVersionNumber(versionText));
        }

        // Called after the suffix, version numbers and handlers are in place, because the load it
        // can start uses them. The device type's two identifiers go in as the bar's identity,
        // against which later loads and imports are compared.
        LoadSaveControl1->LoadSave_Initialize(m_objResourceServer, m_objUserMessageService, m_strProjectPath,
                                              m_objSchemaCache, com::CInt(com::Variant(deviceType->manufacturerId())),
                                              com::CInt(com::Variant(deviceType->deviceTypeId())));
        LoadSaveControl1->StatusBarUserRole(gui->TextForUserLevel(gui->userLevel()));
        SSTab1->setTab(kParameterTab);
        LocalizeTabControls();
    });
    return !failure;
}

// Asks about unsaved changes and then lets go of the DTM. It returns true only when the whole
// release ran: a save that was asked for but left the document modified, or a failure on the way,
// gives false. Answering no discards the changes.
bool HARTEditControl::PrepareToRelease() {
    bool released = false;
    const auto failure = com::trap([&] {
        if (m_bDocumentModified &&
            m_objUserMessageService->Question(text(kSaveQuestionText), "", kYesNoButtons) == kYes) {
            // The result is not returned here but read from m_bDocumentModified, which
            // OnSaveButtonClick clears only after the file has been written.
            LoadSaveControl1->SaveAs();
            // A refused or failed save leaves the changes unsaved: the page stays.
            if (m_bDocumentModified)
                return;
        }
        // The order matters from here. The DTM is told first, while the support object and the
        // invoke id are still there; then the bar is released, while the services it was given
        // still exist; then the connections go, so that no handler meets the members reset after
        // them.
        m_bReleasing = true;
        m_objDtmControlSupport->ControlReleased(m_strInvokeId);
        LoadSaveControl1->LoadSave_Release();
        m_connections.clear();
        m_objFDT.reset();
        m_objSchemaCache.reset();
        m_objInvokeIdGenerator.reset();
        m_objUserMessageService.reset();
        m_objResourceServer.reset();
        m_objDtmControlSupport.reset();
        m_objPlinthDtm.reset();
        m_objDtm.reset();
        released = true;
    });
    return !failure && released;
}

// Replaces the open document in three stages: read and check the new file, settle the unsaved
// changes of the old document, then take the new one and show it. Up to the swap of m_objFDT a
// return leaves the old document open.
void HARTEditControl::OnLoadButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile) {
    // Any failure ends the load without a message.
    com::trap([&] {
        auto& bar = *LoadSaveControl1;
        // The file is read before the open document is given up: one that gives no document of
        // this kind leaves the document, its changes and the bar's file as they were.
        std::shared_ptr<PandevCommand::CXML_FDT> loaded;
        PandevCommand::CXMLLoad loader;
        std::string refusal;
        if (!loader.LoadXML(XmlFile, loaded, m_objSchemaCache) || !loaded)
            refusal = loader.errorString();
        else
            refusal = refusalOf(*loaded);
        // An empty refusal means the file is accepted. Otherwise the bar is told to give the file
        // up and the user sees its name with the reason.
        if (!refusal.empty()) {
            bar.RefuseLoadedFile();
            m_objUserMessageService->ShowError(DataSetPorter::LoadSaveControl::RefusalText(p_str_XMLFilename, refusal), "");
            return;
        }
        // The loaded numbers were noted by the last ShowDocument. If they were 10 / 20 and the bar
        // now says 10 / 21, the identity was changed since, which counts as an edit although no
        // field handler reported it. A zero means no identity was noted, so there is nothing to
        // compare.
        if ((bar.MfrId() != m_iLoadedMfrId || bar.deviceTypeCode() != m_iLoadedDeviceType) && m_iLoadedMfrId != 0 &&
            m_iLoadedDeviceType != 0)
            m_bDocumentModified = true;
        if (m_bDocumentModified) {
            if (m_objUserMessageService->Question(text(kSaveQuestionText), "", kYesNoButtons) == kYes) {
                // BuildDocument still works on the old document here, since m_objFDT has not been
                // swapped yet. If it fails, the load is called off and the old document stays open
                // with its changes.
                const bool built = BuildDocument();
                if (DeviceNameTextBox->text().empty() || !built) {
                    bar.RefuseLoadedFile();
                    m_objUserMessageService->ShowWarning(text(kDeviceNameRequiredText), "");
                    com::trap([&] { DeviceNameTextBox->SetFocus(); });
                    return;
                }
            }
            // Reached after a successful save and also after the answer no, in which case the old
            // changes are given up with the old document.
            m_bDocumentModified = false;
        }
        bar.StatusBarMessage(bar.FitStringToMessageStatusBar(p_str_XMLFilename, text(kLoadedText) + " "));
        // The point of no return: a failure further down is trapped with the new document already
        // in place and is not rolled back.
        m_objFDT = loaded;
        // A document without a device type keeps the bar's identity: the document is taken all
        // the same and must be shown.
        if (const auto deviceType = m_objFDT->DtmDeviceType()) {
            const auto version = deviceType->VersionInformation();
            takeVersion(version ? version->version() : std::string());
            // The bar takes the document's identity before ShowDocument notes it as the loaded
            // one. In the opposite order the next load would see a difference and ask about
            // changes nobody made. The narrowing to the bar's fields relies on refusalOf having
            // checked both numbers.
            bar.setMfrId(com::CInt(com::Variant(deviceType->manufacturerId())));
            bar.setDeviceTypeCode(com::CInt(com::Variant(deviceType->deviceTypeId())));
            const auto languages = deviceType->SupportedLanguages();
            // Only a single language is clear enough to take over; with none or several, the bar
            // keeps its own. The list counts from 1.
            if (languages && languages->Count() == 1)
                takeLanguage(languages->Item(1)->languageId());
        }
        // A document that names no device is the DTM's device type's, as the bar's identity is:
        // it takes that device's name, not the field's blank or the name of the document before.
        const auto deviceType = m_objFDT->DtmDeviceType();
        // Done before ShowDocument, which leaves the name field alone when the document has no
        // version information and then notes the field's text as the loaded device name.
        if (!deviceType || !deviceType->VersionInformation())
            if (const std::string name = dtmDeviceName(); !name.empty())
                DeviceNameTextBox->setText(name);
        bar.LockUnlockSaveSaveAsButton(true);
        ShowDocument();
    });
}

// Gives the name from the version information of the DTM's device type. An empty result covers a
// missing DTM, device type or version, and the caller then leaves the name field as it is.
std::string HARTEditControl::dtmDeviceName() const {
    std::shared_ptr<plinth::IGUISupport> gui;
    // Without its DTM the page has no device to name.
    if (com::trap([&] { gui = guiSupport(); }))
        return {};
    const auto deviceType = gui->DeviceType();
    const auto version = deviceType ? deviceType->VersionInformation() : nullptr;
    return version ? version->name() : std::string();
}

// Gives the reason why a parsed file cannot become the open document, or an empty text if it can.
// Repeated parameter names are tested first, and just the first of them is reported.
std::string HARTEditControl::refusalOf(PandevCommand::CXML_FDT& loaded) const {
    // A parameter the model left out would be missing from the next save.
    if (const auto& repeated = loaded.RepeatedParameterNames(); !repeated.empty())
        return text(kRepeatedParameterText) + " " + repeated.front();
    // The bar's fields name the saved file: an identity they cannot hold would be written under
    // another device type's name.
    if (const auto deviceType = loaded.DtmDeviceType()) {
        // OnLoadButtonClick narrows both numbers to the bar's fields after the swap, so they have
        // to be tested here, while the old document can still be kept.
        if (!DataSetPorter::EditorFiles::FieldHolds(deviceType->manufacturerId()) ||
            !DataSetPorter::EditorFiles::FieldHolds(deviceType->deviceTypeId()))
            return text(kIdentityBeyondText) + " " + std::to_string(deviceType->manufacturerId()) + " / " +
                   std::to_string(deviceType->deviceTypeId());
    }
    return {};
}

// Passes a document's version text on to the bar, or leaves the bar's numbers alone when the text
// cannot be read.
void HARTEditControl::takeVersion(const std::string& versionText) {
    int16_t major = 0;
    int16_t minor = 0;
    // The document is already taken: a version that is no number must not stop the load half-way.
    if (com::trap([&] {
            // Both parts are read into locals before either is set. A text whose minor part fails
            // thus does not leave the new major number beside the old minor one.
            major = controls::MajorVersionNumber(versionText);
            minor = controls::MinorVersionNumber(versionText);
        }))
        return;
    LoadSaveControl1->setXmlMajorversion(major);
    LoadSaveControl1->setXMLMinorVersion(minor);
}

// Brings the bar's language in line with the document's, given that the bar may hold the number
// with or without the bit.
void HARTEditControl::takeLanguage(int32_t languageId) {
    // A save writes the bar's language with the bit set. Clearing the bit of a language that had
    // it already (1031 gives 7) would make the next save name a file the DTM never looks for.
    const int16_t current = LoadSaveControl1->languageCode();
    // Compares in the form a save writes. For a document with 1031, a bar holding 7 and a bar
    // holding 1031 both give 1031 and are left as they are.
    if ((current | kLanguageBit) == languageId)
        return;
    // The bit is flipped, not just cleared. With the bar at 9 and a document at 1031, the bar gets
    // 7, and the next save writes 7 with the bit set, which is 1031 again.
    LoadSaveControl1->setLanguageCode(com::CInt(com::Variant(languageId ^ kLanguageBit)));
}

// Adds the commands and parameters of another file to the open document. Nothing is replaced, so
// there is no question about unsaved changes, and the bar keeps its identity and version. The
// refusals come before the first addition, so a refused file leaves the document untouched.
void HARTEditControl::OnImportButtonClick(std::string& p_str_XMLFilename, std::string& XmlFile) {
    // Every failure passes over its step only.
    std::shared_ptr<PandevCommand::CXML_FDT> imported;
    PandevCommand::CXMLLoad loader;
    bool loaded = false;
    // Two outcomes are kept apart: a loader that answers false is refused with its own text, while
    // one that throws is passed over. The steps below therefore test imported for null.
    if (!com::trap([&] { loaded = loader.LoadXML(XmlFile, imported, m_objSchemaCache); }) && !loaded) {
        LoadSaveControl1->RefuseLoadedFile();
        m_objUserMessageService->ShowError(DataSetPorter::LoadSaveControl::RefusalText(p_str_XMLFilename, loader.errorString()), "");
        return;
    }
    // A document whose root names no schema reads as command definitions whatever it holds (status
    // texts, say): one without a command or a parameter is refused by name, not imported as nothing.
    if (imported && imported->HARTCommand()->Count() == 0 && imported->CmdParameter()->Count() == 0) {
        LoadSaveControl1->RefuseLoadedFile();
        m_objUserMessageService->ShowError(
            DataSetPorter::LoadSaveControl::RefusalText(p_str_XMLFilename, text(kNoDefinitionsText)), "");
        return;
    }
    // Taken in part, such a file would mix into the definitions what the DTM then sends wrong.
    if (const std::string refusal = imported ? importRefusalOf(*imported) : std::string(); !refusal.empty()) {
        LoadSaveControl1->RefuseLoadedFile();
        m_objUserMessageService->ShowError(DataSetPorter::LoadSaveControl::RefusalText(p_str_XMLFilename, refusal), "");
        return;
    }
    bool took = false;
    if (imported) {
        took = importCommands(*imported);
        // The call stands before the "||" deliberately: with took in front, a file that had
        // already given a command would have its parameters skipped by short-circuit evaluation.
        took = importParameters(*imported) || took;
    }
    // What an import took is unsaved work like any edit.
    if (took)
        m_bDocumentModified = true;
    // Showing and unlocking have separate traps, so the save buttons are unlocked even if the
    // display fails.
    com::trap([&] { ShowDocument(); });
    com::trap([&] { LoadSaveControl1->LockUnlockSaveSaveAsButton(true); });
}

// Gives the reason for refusing a whole import, or an empty text. It tests the identity, then
// repeated commands, then parameter sizes, and stops at the first problem found.
std::string HARTEditControl::importRefusalOf(PandevCommand::CXML_FDT& imported) const {
    if (std::string refusal = identityRefusalOf(imported); !refusal.empty())
        return refusal;
    // Of a command defined twice, the import would keep the first without a word.
    std::set<std::pair<int16_t, std::string>> seen;
    for (const auto& command : *imported.HARTCommand()) {
        // A command is identified by number and extension together. Number 12 with "a" and number
        // 12 with " A " clash and are reported as 12(A), whereas 12 without an extension and 12
        // with "A" are two different commands.
        const std::string extension = commandKey(command->commandExtension());
        if (!seen.emplace(command->commandNumber(), extension).second)
            return text(kRepeatedCommandText) + " " + std::to_string(command->commandNumber()) +
                   (extension.empty() ? std::string() : "(" + extension + ")");
    }
    for (const auto& parameter : *imported.CmdParameter()) {
        const std::string why = PandevDtm::FieldSizeRefusal(parameter->dataType(), parameter->size());
        if (why.empty())
            continue;
        // The name is used for the message where there is one; a parameter without a name is
        // reported by its id.
        const auto name = parameter->ParameterName();
        return text(kImpossibleSizeText) + " " + (name ? name->name() : parameter->id()) + ": " + why;
    }
    return {};
}

// Compares manufacturer, device type and major version with the bar's and gives an empty text when
// they agree. The minor version is not compared. A file without a device type makes no claim about
// its origin and passes.
std::string HARTEditControl::identityRefusalOf(PandevCommand::CXML_FDT& imported) const {
    const auto deviceType = imported.DtmDeviceType();
    if (!deviceType)
        return {};
    const auto& bar = *LoadSaveControl1;
    const auto version = deviceType->VersionInformation();
    // A version that is no number names no major version to hold against the bar's, nor does the
    // bar's 0 before any version was known.
    std::optional<int16_t> major;
    // A version that cannot be read leaves major empty, which the comparison below treats as no
    // objection.
    if (version)
        com::trap([&] { major = controls::MajorVersionNumber(version->version()); });
    // With the bar at 10 / 20 and major 2, a file for 10 / 20 with version "2.7" passes and one
    // with "3.0" is refused. The refusal then reads 10 / 20 / 3 (10 / 20 / 2), the file's identity
    // first and the bar's in brackets.
    if (deviceType->manufacturerId() == bar.MfrId() && deviceType->deviceTypeId() == bar.deviceTypeCode() &&
        (!major || bar.xmlMajorversion() == 0 || *major == bar.xmlMajorversion()))
        return {};
    const auto identity = [](int32_t manufacturer, int32_t type, std::optional<int32_t> majorVersion) {
        // The dash stands for a file whose major version is missing or unreadable.
        return std::to_string(manufacturer) + " / " + std::to_string(type) + " / " +
               (majorVersion ? std::to_string(*majorVersion) : std::string("-"));
    };
    return text(kOtherDefinitionsText) + " " +
           identity(deviceType->manufacturerId(), deviceType->deviceTypeId(), major) + " (" +
           identity(bar.MfrId(), bar.deviceTypeCode(), bar.xmlMajorversion()) + ")";
}

// Adds the commands whose number and extension the document does not hold yet, and returns whether
// at least one was added. The caller uses that to mark the document as modified.
bool HARTEditControl::importCommands(PandevCommand::CXML_FDT& imported) {
    bool took = false;
    com::trap([&] {
        const auto& commands = m_objFDT->HARTCommand();
        // The document's commands win: one look-up per imported command.
        std::set<std::pair<int16_t, std::string>> held;
        for (const auto& command : *commands)
            held.emplace(command->commandNumber(), commandKey(command->commandExtension()));
        for (const auto& command : *imported.HARTCommand()) {
            // The trap sits inside the loop, so a command that cannot be added is passed over and
            // the ones after it still get their turn.
            com::trap([&] {
                // The emplace tests and records in one step: the second member is false when the
                // key was there already.
                if (!held.emplace(command->commandNumber(), commandKey(command->commandExtension())).second)
                    return;
                commands->Add(command);
                took = true;
            });
        }
    });
    return took;
}

// Works like importCommands but with two keys: the id, tested here against a set, and the name,
// under which the list files the parameter.
bool HARTEditControl::importParameters(PandevCommand::CXML_FDT& imported) {
    bool took = false;
    com::trap([&] {
        const auto& parameters = m_objFDT->CmdParameter();
        std::unordered_set<std::string> ids;
        for (const auto& parameter : *parameters)
            ids.insert(parameter->id());
        for (const auto& parameter : *imported.CmdParameter()) {
            // A parameter of a name already held is refused by the list's key.
            com::trap([&] {
                if (ids.contains(parameter->id()))
                    return;
                // A parameter without a name makes com::required fail. The inner trap ends that
                // parameter's turn, with neither took nor the set of ids changed.
                parameters->Add(parameter, com::required(parameter->ParameterName(), kHARTEditControlSource, "A parameter without a name")->name());
                // Recorded after the addition, not before. If the list refused the name, the id
                // stays free for a later parameter in the same file.
                ids.insert(parameter->id());
                took = true;
            });
        }
    });
    return took;
}

// Writes the page's device name and comment and the bar's identity and language into the document,
// with the given version text. Both ways of saving call it just before the XML is generated, so
// the file holds what the page shows.
void HARTEditControl::putDeviceType(const std::string& versionText) {
    auto& bar = *LoadSaveControl1;
    // What the page does not show of the loaded device type (its support flag, node id, name,
    // the version's other fields) is kept as the file gave it.
    auto deviceType = m_objFDT->DtmDeviceType();
    if (!deviceType)
        deviceType = std::make_shared<fdt::DtmDeviceType>();
    auto version = deviceType->VersionInformation();
    if (!version)
        version = std::make_shared<fdt::VersionInformation>();
    version->setName(DeviceNameTextBox->text());
    version->setVersion(versionText);
    auto language = std::make_shared<fdt::Language>();
    // The bit is set whichever form the bar holds: 7 and 1031 are both written as 1031.
    // takeLanguage undoes this on loading.
    language->setLanguageId(bar.languageCode() | kLanguageBit);
    auto languages = std::make_shared<fdt::LanguageList>();
    // The list is new and has one entry, so a document that came with several languages is saved
    // with the bar's language alone.
    languages->Add(language);
    // Set back explicitly because the version object, like the device type below, may have been
    // created a few lines above and not yet belong to the document.
    deviceType->setVersionInformation(version);
    deviceType->setSupportedLanguages(languages);
    deviceType->setManufacturerId(bar.MfrId());
    deviceType->setDeviceTypeId(bar.deviceTypeCode());
    m_objFDT->DtmDeviceType(deviceType);
    // Only a changed comment is put: a file without one keeps having none.
    if (DeviceCommentTextBox->text() != m_objFDT->deviceComment())
        m_objFDT->deviceComment(DeviceCommentTextBox->text());
}

// Turns the document into XML. On failure it shows the loader's error itself, so a caller just has
// to stop. The parameter hides the member function text() inside this body.
bool HARTEditControl::generate(std::string& text) {
    PandevCommand::CXMLLoad loader;
    if (loader.GenerateXML(text, m_objFDT))
        return true;
    m_objUserMessageService->ShowError(loader.errorString(), "");
    return false;
}

// Writes the document under the given name. An edit still pending in the command tab is stored
// first, so it is part of the file. Without a device name the method stops before touching the
// document's device type or writing a file.
void HARTEditControl::OnSaveButtonClick(std::string& p_str_XMLFilename) {
    if (commandTabShown() && m_bCommandModified)
        StoreCommand();
    if (DeviceNameTextBox->text().empty()) {
        m_objUserMessageService->ShowWarning(text(kDeviceNameRequiredText), "");
        com::trap([&] { DeviceNameTextBox->SetFocus(); });
        return;
    }
    auto& bar = *LoadSaveControl1;
    // The minor number rises once for each written save of a changed document.
    const bool changed = m_bDocumentModified || m_bCommandModified;
    // With the bar at 2.5, a changed document is written as "2.6" and an unchanged one as "2.5"
    // again. The number is kept in a local until the write has succeeded.
    const int16_t minor = changed ? com::CInt(com::Variant(bar.xMLMinorVersion() + 1)) : bar.xMLMinorVersion();
    putDeviceType(com::CStr(bar.xmlMajorversion()) + "." + com::CStr(minor));
    std::string document;
    if (!generate(document))
        return;
    bar.SetSaveXmlFileName(p_str_XMLFilename);
    // The bar reported the failed write; the changes stay unsaved and the DTM keeps its definitions.
    if (!bar.SaveXmlFile(document))
        return;
    // The bar moves on only now. After a failed write it still says 5, so a second attempt gives 6
    // again and no number is skipped.
    bar.setXMLMinorVersion(minor);
    m_bDocumentModified = false;
    // Reached only after a successful write, so the DTM's functions are not reset for definitions
    // that never got into a file.
    guiSupport()->ResetFunctions();
    m_bCommandModified = false;
}

// Both buttons share one path; the target depends on the file name passed in.
void HARTEditControl::OnSaveAsButtonClick(std::string& p_str_XMLFilename) { OnSaveButtonClick(p_str_XMLFilename); }

// Saves the open document before a load replaces it. Unlike OnSaveButtonClick, it takes the
// version from the document instead of the bar, raises the minor number without asking whether
// anything changed, and writes to the bar's current file name. False tells the load to stop.
bool HARTEditControl::BuildDocument() {
    if (commandTabShown() && m_bCommandModified)
        StoreCommand();
    if (!CheckDeviceIdentity())
        return false;
    const auto current = m_objFDT->DtmDeviceType();
    const auto currentVersion = current ? current->VersionInformation() : nullptr;
    const std::string versionText = currentVersion ? currentVersion->version() : std::string();
    // A document at "2.5" is written as "2.6". The version text is copied before putDeviceType
    // overwrites it in the document.
    const int16_t minor = com::CInt(com::Variant(controls::MinorVersionNumber(versionText) + 1));
    putDeviceType(com::CStr(controls::MajorVersionNumber(versionText)) + "." + com::CStr(minor));
    std::string document;
    if (!generate(document))
        return false;
    auto& bar = *LoadSaveControl1;
    bar.SetSaveXmlFileName(bar.actXmlFileName());
    // An unwritten document must not count as saved: the load that asked for it stops.
    if (!bar.SaveXmlFile(document))
        return false;
    m_bDocumentModified = false;
    guiSupport()->ResetFunctions();
    m_bCommandModified = false;
    return true;
}

// Guards against saving a changed identity under the old name. If 10 / 20 was loaded as "A" and
// the bar now says 10 / 21, the name "A" or an empty name fails and "B" passes. With the identity
// unchanged, the name does not matter here.
bool HARTEditControl::CheckDeviceIdentity() {
    const auto& bar = *LoadSaveControl1;
    if (bar.deviceTypeCode() == m_iLoadedDeviceType && bar.MfrId() == m_iLoadedMfrId)
        return true;
    const std::string& name = DeviceNameTextBox->text();
    return name != m_strLoadedDeviceName && !name.empty();
}

// Brings the page in line with m_objFDT and the bar, filling only the tab that is shown. It also
// notes the name and identity that later checks compare with, so the bar has to hold the
// document's identity before the call.
void HARTEditControl::ShowDocument() {
    const BusyPointer busy;
    auto& bar = *LoadSaveControl1;
    DeviceCommentTextBox->setText(m_objFDT->deviceComment());
    if (const auto deviceType = m_objFDT->DtmDeviceType())
        if (const auto version = deviceType->VersionInformation())
            DeviceNameTextBox->setText(version->name());
    // Read back from the field, not from the document: without version information the field keeps
    // its text, and that text is then the name to compare with.
    m_strLoadedDeviceName = DeviceNameTextBox->text();
    m_iLoadedMfrId = bar.MfrId();
    m_iLoadedDeviceType = bar.deviceTypeCode();

    if (SSTab1->tab() == kParameterTab) {
        // Runs even for a document without parameters, so the grid is set up anew before the count
        // is looked at.
        SetUpParameterGrid();
        if (m_objFDT->CmdParameter()->Count() > 0) {
            // Marks the grid as busy until the end of this block, while its rows are filled by
            // code and not by the user.
            const RaisedFlag filling(m_bGridBusy);
            const ParameterVocabulary vocabulary(m_objFDT);
            const auto names = vocabulary.SortedParameterNames();
            auto& grid = *MSFlexGridParameter;
            // Hidden while the rows are filled, so that the grid is not redrawn for each of them.
            grid.setVisible(false);
            // Room for every row filled; those beyond the grid's limit stay in the document only.
            grid.setRows(static_cast<int32_t>(std::min<size_t>(names.size(), kParameterRows)) + 2);
            for (const auto& name : names)
                fillParameterRow(vocabulary.FindParameter(name), vocabulary);
            // Cuts the grid back to the rows counted. Ten names first give 12 rows; if nine rows
            // were counted, 11 remain.
            grid.setRows(m_lParameterRowCount + 2);
            grid.setVisible(true);
        }
    }
    if (SSTab1->tab() == kCommandTab) {
        CommandNumberComboBox->Clear();
        CommandNumberComboBox->setText("");
        int16_t chosen = kNoCommand;
        std::string extension;
        const auto& commands = *m_objFDT->HARTCommand();
        for (const auto& command : commands) {
            AddCommandNumber(command->commandNumber());
            // Keeps the current command across a reload or an import. The loop does not stop at a
            // match, so among commands with the same number the last one's extension is used.
            if (command->commandNumber() == m_iCurrentCommandNumber) {
                chosen = command->commandNumber();
                extension = command->commandExtension();
            }
        }
        if (chosen == kNoCommand) {
            for (const auto& command : commands) {
                // Finds the lowest number, which relies on kNoCommand lying above the real ones.
                // The strict comparison keeps the first of equals: for 3, 1 with "A" and 1 with
                // "B", the command shown is 1 with "A".
                if (command->commandNumber() < chosen) {
                    chosen = command->commandNumber();
                    extension = command->commandExtension();
                }
            }
        }
        // A document without commands leaves kNoCommand here, and the number box stays empty. A
        // command at or above the limit is not shown but remains in the document.
        if (chosen < kShownCommandLimit) {
            CommandNumberComboBox->setText(com::CStr(chosen));
            ShowCommand(chosen, extension, true);
        }
        // Both lists offer the document's parameter names, so they are filled again whenever the
        // document is shown on this tab.
        FillParameterNamePickList(*GridRequestComboBox);
        FillParameterNamePickList(*GridResponseComboBox);
    }
    bar.StatusBarMessage("");
    // Filling the controls is not an edit. m_bDocumentModified is left alone, so the mark set by
    // an import survives being shown.
    m_bCommandModified = false;
}

void HARTEditControl::LocalizeTabControls() {
    controls::LocalizeControls(*this, m_objResourceServer, m_strResourceBase);
    // Each caption has its own trap, so a text that cannot be fetched leaves that tab with the
    // caption from build and does not affect the other.
    com::trap([&] { SSTab1->setTabCaption(kCommandTab, text(kCommandTabText)); });
    com::trap([&] { SSTab1->setTabCaption(kParameterTab, text(kParameterTabText)); });
}

// Takes the comment into the document as soon as the field is left. Unchanged text returns early,
// so merely passing through the field does not mark the document as modified.
void HARTEditControl::DeviceCommentTextBox_LostFocus() {
    if (!m_objFDT || DeviceCommentTextBox->text() == m_objFDT->deviceComment())
        return;
    m_bDocumentModified = true;
    m_objFDT->deviceComment(DeviceCommentTextBox->text());
}

// Works like the comment's handler but needs version information to hold the name. Without it, the
// name stays in the field until putDeviceType writes it into the document at the next save.
void HARTEditControl::DeviceNameTextBox_LostFocus() {
    const auto deviceType = m_objFDT ? m_objFDT->DtmDeviceType() : nullptr;
    const auto version = deviceType ? deviceType->VersionInformation() : nullptr;
    if (!version || DeviceNameTextBox->text() == version->name())
        return;
    m_bDocumentModified = true;
    version->setName(DeviceNameTextBox->text());
}

} // namespace FrameSmith
