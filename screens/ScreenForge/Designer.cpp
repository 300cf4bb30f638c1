// Designer: the form, Init and PrepareToRelease, the data-access callback, the file bar's set-up,
// the localisation of the captions and the marks of what the device lacks.
#include "ScreenForge/Designer.h"

#include "ScreenForge/ExplorerManager.h"
#include "ScreenForge/Layout.h"
#include "ScreenForge/LayoutManager.h"
#include "ScreenForge/StandardVisualizationDefs.h"
#include "ScreenForge/ToolBox.h"

#include "DataSetPorter/LoadSaveControl.h"
#include "PandevTables/Server.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXML_DevFunction.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "common/FormLayout.h"
#include "common/Localization.h"
#include "common/ValueTexts.h"
#include "common/VersionNumbers.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/IFdtContainer.h"
#include "fdt/VersionInformation.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/IGUISupport.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/ComboBox.h"
#include "ui/CommandButton.h"
#include "ui/CommonDialog.h"
#include "ui/Font.h"
#include "ui/Frame.h"
#include "ui/ImageList.h"
#include "ui/ListBox.h"
#include "ui/ListView.h"
#include "ui/Menu.h"
#include "ui/Metrics.h"
#include "ui/MonthView.h"
#include "ui/Node.h"
#include "ui/NodeCollection.h"
#include "ui/PictureBox.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/TreeView.h"
#include "xml/SchemaCache.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Paths.h"

#include <utility>

namespace ScreenForge {

namespace {

// The source name that the com::required calls below pass along with their message, so a missing
// object is reported as an error of the page and not as a null access.
constexpr const char* kDesignerSource = "Designer";
// Both schema paths begin with a backslash because initialize appends them directly to
// os::programFolder(). With a program folder of C:\App\Bin this gives
// C:\App\Bin\..\XML\ScreenPlanSchema.xml, which is C:\App\XML\ScreenPlanSchema.xml: the XML folder
// lies beside the program folder, not inside it.
constexpr const char* kScreenSchema = "\\..\\XML\\ScreenPlanSchema.xml";
constexpr const char* kAccessInformationSchema = "\\..\\XML\\ZEBAccessInformationSchema.xml";
constexpr const char* kFileKind = "app";
// The desktop's font, in which texts are measured.
constexpr double kDesktopFontSize = 8.25;
constexpr const char* kImageKeys[] = {"Root",  "Sequence", "Slider",  "Application", "Label",     "CyclicOption",
                                      "Frame", "PictureBox", "Command", "TabStrip",  "Parameter", "lt"};

// Makes a new font object per call, so a later change to one editor's font does not reach the
// other editors.
std::shared_ptr<ui::Font> editorFont(double size, bool bold = false) {
    auto font = std::make_shared<ui::Font>();
    font->setName("Arial");
    font->setSize(size);
    font->setBold(bold);
    return font;
}

// Whether the device offers the command of a command node's text ("48 (0)").
bool offersFunction(ZEBPDAccessInformation::CXML_Information& info, const std::string& nodeText) {
    // The node text "48 (0)" is taken apart into "48", compared as text, and 0, compared as a
    // number. Both must match the same entry: a device that offers 48 with index 1 only does not
    // offer this command.
    const std::string number = StandardVisualizationDefs::FirstWord(nodeText);
    const int32_t extension = com::CLng(com::Variant(StandardVisualizationDefs::NumberInParentheses(nodeText)));
    const auto& functions = info.DevFunction();
    // The collection counts from 1 to Count() inclusive. A function without an enumerator entry
    // has nothing to compare and is passed over.
    for (long i = 1; i <= functions->Count(); ++i) {
        const auto entry = functions->Item(i)->EnumeratorEntry();
        if (entry && entry->name() == number && entry->index() == extension)
            return true;
    }
    return false;
}

} // namespace

// Construction takes three steps because connectHandlers calls shared_from_this, which needs a
// shared_ptr that already owns the page; a constructor could not do it. build has to come before
// connectHandlers, which dereferences the controls that build makes. It also means that events
// raised while build sets sizes and properties reach no handler of the page.
std::shared_ptr<Designer> Designer::create() {
    std::shared_ptr<Designer> page(new Designer());
    page->build();
    page->connectHandlers();
    return page;
}

Designer::Designer() = default;
Designer::~Designer() = default;

// Makes the controls from a table and then sets what the table does not carry. The table is static
// and holds member pointers rather than controls, so one table serves all pages.
void Designer::build() {
    using controls::row;
    using P = Designer;
    // A rectangle is left, top, width and height. The numbers depend on one another: ToolboxFrame
    // ends at 180 + 5560 = 5740, and a gap of 90 puts CommandFrame at 5830; MainFrame ends at 90 +
    // 8610 = 8700, where the file bar starts, and 8700 + 1215 + 90 gives kDesignHeight, 10005. A
    // change to one height therefore has to be carried through the rows below it.
    static const controls::FormLayout<Designer> kForm = {
        row(&P::MainFrame, "MainFrame", {90, 90, 14910, 8610}),
        row(&P::ToolboxFrame, "ToolboxFrame", {90, 180, 2568, 5560}, {.tag = "1115", .caption = "Toolbox"}),
        row(&P::ToolBox, "ToolBox", {90, 180, 2388, 5290}),
        row(&P::CommandFrame, "CommandFrame", {90, 5830, 2568, 2690}, {.tag = "1113", .caption = "Functions"}),
        row(&P::Commands, "Commands", {90, 180, 2388, 2420}),
        row(&P::ZoomPicture, "ZoomPicture", {2658, 270, 8700, 8250}),
        row(&P::LayoutFrame, "LayoutFrame", {2748, 180, 8520, 8340}, {.tag = "1116", .caption = "Application Layout"}),
        row(&P::Layout, "Layout", {90, 180, 8340, 8070}),
        row(&P::ExplorerFrame, "ExplorerFrame", {11358, 180, 3462, 5560}, {.tag = "1112", .caption = "Application Explorer"}),
        row(&P::Explorer, "Explorer", {90, 180, 3282, 5290}),
        row(&P::PropertiesFrame, "PropertiesFrame", {11358, 5830, 3462, 2690}, {.tag = "1114", .caption = "Properties"}),
        row(&P::Properties, "Properties", {90, 180, 3282, 2420}),
        row(&P::TextBox, "TextBox", {0, 0, 1215, 285}),
        row(&P::UserLevelComboBox, "UserLevelComboBox", {0, 0, 1215, 285}),
        row(&P::OperatingModeComboBox, "OperatingModeComboBox", {0, 0, 1215, 285}),
        row(&P::FrameBorderComboBox, "FrameBorderComboBox", {0, 0, 1215, 285}),
        row(&P::ParameterComboBox, "ParameterComboBox", {0, 0, 1215, 285}),
        row(&P::CodeTableComboBox, "CodeTableComboBox", {0, 0, 1215, 285}),
        row(&P::MonthView, "MonthView", {0, 0, 2820, 2370}),
        row(&P::PathCmd, "PathCmd", {0, 0, 240, 240}, {.caption = "..."}),
        row(&P::CommonDialog, "CommonDialog", {0, 0, 480, 480}),
        row(&P::TempPictureBox, "TempPictureBox", {0, 0, 480, 480}),
        row(&P::KeyCatcher, "KeyCatcher", {0, 0, 255, 255}),
        row(&P::KeyCatcherTimer, "KeyCatcherTimer", {0, 0, 0, 0}),
        row(&P::TimerAutoExpand, "TimerAutoExpand", {0, 0, 0, 0}),
        row(&P::TimerAutoScroll, "TimerAutoScroll", {0, 0, 0, 0}),
        row(&P::LoadSaveControl, "LoadSaveControl", {90, 8700, 14910, kFileBarHeight}),
        row(&P::mnuPopup, "mnuPopup", {}, {.caption = "Popup"}),
        row(&P::mnuPopupAddApplication, "mnuPopupAddApplication", {}, {.caption = "1129", .container = "mnuPopup"}),
        row(&P::mnuPopupAddTab, "mnuPopupAddTab", {}, {.caption = "1130", .container = "mnuPopup"}),
        row(&P::mnuPopupAddFrame, "mnuPopupAddFrame", {}, {.caption = "1131", .container = "mnuPopup"}),
        row(&P::mnuPopupAddSequence, "mnuPopupAddSequence", {}, {.caption = "1132", .container = "mnuPopup"}),
        row(&P::mnuPopupAddPictureBox, "mnuPopupAddPictureBox", {}, {.caption = "1133", .container = "mnuPopup"}),
        row(&P::mnuPopupAddParameter, "mnuPopupAddParameter", {}, {.caption = "1134", .container = "mnuPopup"}),
        row(&P::mnuPopupAddLabel, "mnuPopupAddLabel", {}, {.caption = "1135", .container = "mnuPopup"}),
        row(&P::mnuPopupDeleteSep, "mnuPopupDeleteSep", {}, {.caption = "-", .container = "mnuPopup"}),
        row(&P::mnuPopupDeleteObject, "mnuPopupDeleteObject", {}, {.caption = "1136", .container = "mnuPopup"}),
    };
    // Gives the page its design size before the controls are placed, as the table's positions are
    // laid out for that size.
    Move(0, 0, kDesignWidth, kDesignHeight);
    kForm.build(*this);

    ImageList = std::make_shared<ui::ImageList>();
    for (const char* key : kImageKeys)
        ImageList->Add(key);
    Explorer->setImageList(ImageList);

    Properties->setView(ui::ListView::kReportView);
    Commands->setView(ui::ListView::kReportView);
    for (const char* header : {"No", "", ""})
        Commands->ColumnHeaders()->Add(0, {}, header);
    Properties->ColumnHeaders()->Add(0, {}, "");
    Properties->ColumnHeaders()->Add(0, {}, "");

    // The band between the columns becomes a thin line: the width of 15 replaces the 8700 of the
    // table row. In twips, 1440 to the inch, 15 is one pixel at 96 dpi.
    ZoomPicture->setBorderStyle(0);
    ZoomPicture->setBackColor(ui::kColorWindowText);
    ZoomPicture->setWidth(15);
    // The casts give the list one element type, ui::Control, without which text box and combo
    // boxes could not share the loop. An editor added for the property rows belongs here too if it
    // is to have the same small font.
    for (const auto& editor : {std::static_pointer_cast<ui::Control>(TextBox), std::static_pointer_cast<ui::Control>(UserLevelComboBox),
                               std::static_pointer_cast<ui::Control>(OperatingModeComboBox),
                               std::static_pointer_cast<ui::Control>(FrameBorderComboBox),
                               std::static_pointer_cast<ui::Control>(ParameterComboBox),
                               std::static_pointer_cast<ui::Control>(CodeTableComboBox)})
        editor->setFont(editorFont(6.75));
    ParameterComboBox->setSorted(true);
    CodeTableComboBox->setVisible(false);
    MonthView->setVisible(false);
    PathCmd->setFont(editorFont(6, true));
    PathCmd->setVisible(false);
    TempPictureBox->setVisible(false);
    // The timers stay off until a handler needs them. Each is switched off before its interval is
    // set, so setting the interval cannot start a run.
    KeyCatcherTimer->setEnabled(false);
    KeyCatcherTimer->setInterval(100);
    TimerAutoExpand->setEnabled(false);
    TimerAutoExpand->setInterval(1000);
    TimerAutoScroll->setEnabled(false);
    TimerAutoScroll->setInterval(200);
    mnuPopup->setVisible(false);
    // Both lists start a drag by themselves and leave the drop to the page's handlers. The
    // explorer has handlers for start, over and drop; the Functions list has them for start and
    // over, so it is a source of drags and a drop on it changes nothing in the design.
    Explorer->setOleDragMode(ui::OleDragSource::kOleDragAutomatic);
    Explorer->setOleDropMode(ui::OleDropTarget::kOleDropManual);
    Commands->setOleDragMode(ui::OleDragSource::kOleDragAutomatic);
    Commands->setOleDropMode(ui::OleDropTarget::kOleDropManual);
}

// Ties the controls' events to the page's handlers and keeps the connections in m_connections
// until PrepareToRelease clears them. The list is emptied first so that it holds one set. A new
// handler should go through connectHandler as well, since that is what adds the weak hold on the
// page and the check for a release in progress.
void Designer::connectHandlers() {
    m_connections.clear();
    connectHandler(Resize, &Designer::UserControl_Resize);
    connectHandler(ToolBox->GotFocus, &Designer::ToolBox_GotFocus);
    // The property rows' texts are no user's to edit.
    m_connections.push_back(Properties->BeforeLabelEdit.connect([](int16_t& cancel) { cancel = 1; }));
    connectHandler(Properties->ItemClick, &Designer::Properties_ItemClick);
    connectHandler(Explorer->BeforeLabelEdit, &Designer::Explorer_BeforeLabelEdit);
    connectHandler(Explorer->AfterLabelEdit, &Designer::Explorer_AfterLabelEdit);
    connectHandler(Commands->Click, &Designer::Commands_Click);
    connectHandler(Click, &Designer::UserControl_Click);
    connectHandler(UserLevelComboBox->Validate, &Designer::UserLevelComboBox_Validate);
    connectHandler(OperatingModeComboBox->Validate, &Designer::OperatingModeComboBox_Validate);
    connectHandler(FrameBorderComboBox->Validate, &Designer::FrameBorderComboBox_Validate);
    connectHandler(PathCmd->Click, &Designer::PathCmd_Click);
    connectHandler(TextBox->KeyPress, &Designer::TextBox_KeyPress);
    connectHandler(TextBox->Validate, &Designer::TextBox_Validate);
    connectHandler(ParameterComboBox->Validate, &Designer::ParameterComboBox_Validate);
    connectHandler(ZoomPicture->Resize, &Designer::ZoomPicture_Resize);
    connectHandler(ZoomPicture->Paint, &Designer::ZoomPicture_Paint);
    connectHandler(LoadSaveControl->LoadButtonClick, &Designer::LoadSaveControl_LoadButtonClick);
    connectHandler(LoadSaveControl->ImportButtonClick, &Designer::LoadSaveControl_ImportButtonClick);
    connectHandler(LoadSaveControl->SaveButtonClick, &Designer::LoadSaveControl_SaveButtonClick);
    connectHandler(LoadSaveControl->SaveAsButtonClick, &Designer::LoadSaveControl_SaveAsButtonClick);
    connectHandler(LoadSaveControl->MfrIdChanged, &Designer::LoadSaveControl_MfrIdChanged);
    connectHandler(LoadSaveControl->DeviceTypeChanged, &Designer::LoadSaveControl_DeviceTypeChanged);
    connectHandler(LoadSaveControl->MFRAndDeviceTypeChanged, &Designer::LoadSaveControl_MFRAndDeviceTypeChanged);
    connectHandler(mnuPopupAddApplication->Click, &Designer::mnuPopupAddApplication_Click);
    connectHandler(mnuPopupAddTab->Click, &Designer::mnuPopupAddTab_Click);
    connectHandler(mnuPopupAddFrame->Click, &Designer::mnuPopupAddFrame_Click);
    connectHandler(mnuPopupAddSequence->Click, &Designer::mnuPopupAddSequence_Click);
    connectHandler(mnuPopupAddPictureBox->Click, &Designer::mnuPopupAddPictureBox_Click);
    connectHandler(mnuPopupAddParameter->Click, &Designer::mnuPopupAddParameter_Click);
    connectHandler(mnuPopupAddLabel->Click, &Designer::mnuPopupAddLabel_Click);
    connectHandler(mnuPopupDeleteObject->Click, &Designer::mnuPopupDeleteObject_Click);
    connectHandler(Explorer->OLEStartDrag, &Designer::Explorer_OLEStartDrag);
    connectHandler(Explorer->OLEDragOver, &Designer::Explorer_OLEDragOver);
    connectHandler(Explorer->OLEDragDrop, &Designer::Explorer_OLEDragDrop);
    connectHandler(Commands->OLEStartDrag, &Designer::Commands_OLEStartDrag);
    connectHandler(Commands->OLEDragOver, &Designer::Commands_OLEDragOver);
    connectHandler(KeyCatcher->KeyDown, &Designer::KeyCatcher_KeyDown);
    connectHandler(KeyCatcher->KeyUp, &Designer::KeyCatcher_KeyUp);
    connectHandler(KeyCatcher->LostFocus, &Designer::KeyCatcher_LostFocus);
    connectHandler(KeyCatcher->Validate, &Designer::KeyCatcher_Validate);
    connectHandler(KeyCatcherTimer->Tick, &Designer::KeyCatcherTimer_Timer);
    connectHandler(TimerAutoExpand->Tick, &Designer::TimerAutoExpand_Timer);
    connectHandler(MonthView->DateClick, &Designer::MonthView_DateClick);
    connectHandler(CodeTableComboBox->Validate, &Designer::CodeTableComboBox_Validate);
    connectHandler(Explorer->MouseDown, &Designer::Explorer_MouseDown);
    connectHandler(Properties->MouseDown, &Designer::Properties_MouseDown);
    connectHandler(Commands->MouseMove, &Designer::Commands_MouseMove);
}

// Looks a text up by its id in the page's resource base. It raises while there is no resource
// server, that is before initialize has set it and after PrepareToRelease has dropped it, so
// callers on those paths need a trap.
std::string Designer::text(long id) const {
    return com::required(m_objResourceServer, kDesignerSource, "The page has no resource server")->GetText(id, m_sResourceBase);
}

ExplorerManager& Designer::explorer() const {
    return *com::required(m_objExplorerManager, kDesignerSource, "The page has no explorer manager");
}

LayoutManager& Designer::layouts() const {
    return *com::required(m_objLayoutManager, kDesignerSource, "The page has no layout manager");
}

// The page holds the DTM weakly, so this locks it for the caller: the returned pointer keeps the
// DTM alive while it is held and should not be stored in a member. It raises when the DTM is gone
// and also when the object given to Init does not offer IGUISupport, as the cast there then left
// the pointer empty.
std::shared_ptr<plinth::IGUISupport> Designer::guiSupport() const {
    return com::required(m_objGUISupport.lock(), kDesignerSource, "The page has no DTM");
}

// Answers failure by False and a message instead of raising. Arranging the panes and taking the
// parent's size run in a trap of their own whose result is ignored, so a problem with the sizes
// does not keep the page from opening; a problem in the second trap does.
bool Designer::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    m_bReleasing = false;
    com::trap([&] {
        InitPanes();
        if (const auto parent = Parent())
            Move(left(), top(), parent->width(), parent->height());
    });
    // The casts do not raise when the DTM lacks an interface; they leave the weak pointer empty.
    // initialize then raises for a missing IGUISupport or IZEBDataAccess, while a missing
    // IZEBDataAccessExtentA does not stop Init.
    const auto failure = com::trap([&] {
        const auto main = com::required(dtm.lock(), kDesignerSource, "The page has no DTM");
        m_objGUISupport = std::dynamic_pointer_cast<plinth::IGUISupport>(main);
        m_objDataAccess = std::dynamic_pointer_cast<dataaccess::IZEBDataAccess>(main);
        m_objDataAccessExtentA = std::dynamic_pointer_cast<dataaccess::IZEBDataAccessExtentA>(main);
        initialize(invokeId);
    });
    if (!failure)
        return true;
    // The message service is itself fetched in initialize, so a failure before that point on a new
    // page returns False without a message, as does an error with number 0. The number is shown in
    // signed decimal: kNoAccessInformation, 0x80040605, appears as -2147219963.
    if (failure->number() != 0 && m_objUserMessageService)
        m_objUserMessageService->ShowInformation(std::to_string(failure->number()) + ": " + failure->description(), "");
    undoFailedInit();
    return false;
}

// Takes the kernel's services, opens the control, connects to the data access, loads the access
// information and then builds the managers and the file bar. The first failure raises and leaves
// the rest undone; Init catches it and calls undoFailedInit. The order matters, as later steps use
// what earlier ones stored.
void Designer::initialize(const std::string& invokeId) {
    const auto gui = guiSupport();
    m_objPlinthDtm = com::required(gui->DtmKernel(), kDesignerSource, "The DTM has no kernel");
    // The control support is the kernel object itself under another interface, so both members
    // refer to the same object.
    m_objDtmControlSupport = com::required(std::dynamic_pointer_cast<plinth::DtmControlSupport>(m_objPlinthDtm),
                                           kDesignerSource, "The kernel offers no control support");
    m_objResourceServer = com::required(m_objPlinthDtm->ResourceServer(), kDesignerSource, "The kernel has no resource server");
    m_objSchemaCache = std::make_shared<xml::SchemaCache>();
    const auto container = com::required(m_objPlinthDtm->FdtContainer(), kDesignerSource, "The DTM has no frame");
    m_objUserMessageService =
        com::required(m_objPlinthDtm->UserMessageService(), kDesignerSource, "The kernel has no user-message service");

    m_objTablesServer = std::make_shared<PandevTables::Server>();
    m_objTablesServer->Initialize(m_objResourceServer);

    // The schemas have to be in the cache before the access information is loaded below, because
    // CXMLLoad is given this cache.
    m_objSchemaCache->SetSchemaPath(container->GetXmlSchemaPath());
    m_objSchemaCache->AddSchema(os::programFolder() + kScreenSchema);
    m_objSchemaCache->AddSchema(os::programFolder() + kAccessInformationSchema);

    // Kept before ControlOpened is called, because undoFailedInit reads it to decide whether there
    // is a control to release. Stored afterwards, an error raised by ControlOpened itself would
    // leave nothing to release it by.
    m_sInvokeId = invokeId;
    m_sResourceBase = os::programFolder() + "\\EditorResources";

    m_objDtmControlSupport->ControlOpened(invokeId);

    // Connect is given the page as the callback and answers the reference that identifies this
    // connection. AccessInformation needs it here and Disconnect needs it later, so it is stored
    // at once: a failure in any step below can then still be undone.
    const auto access = com::required(m_objDataAccess.lock(), kDesignerSource, "The DTM offers no data access");
    m_sDataAccessReference = access->Connect(std::static_pointer_cast<Designer>(shared_from_this()));
    const std::string information = access->AccessInformation(m_sDataAccessReference);

    ZEBPDAccessInformation::CXMLLoad loader;
    // A False from the loader is turned into an error that carries the loader's own text, so it
    // takes the same way out through Init as the other failures.
    if (!loader.LoadXML(information, m_objAccessInformation, m_objSchemaCache))
        com::raise(kNoAccessInformation, "", loader.errorString());

    // The layout manager is initialised first because the explorer manager's Init receives it.
    // Both work on controls that build has made.
    m_objExplorerManager = std::make_shared<ExplorerManager>();
    m_objLayoutManager = std::make_shared<LayoutManager>();
    m_objLayoutManager->Init(Layout);
    m_objExplorerManager->Init(Explorer, m_objLayoutManager);

    FillFunctionList();
    LocalizeControls();

    const auto deviceType = com::required(gui->DeviceType(), kDesignerSource, "The DTM has no device type");
    // The root's text is put together from the device type, for example "17_6" for manufacturer 17
    // and type 6. IdentityText gives the same form but reads the file bar, which gets its identity
    // only in InitFileBar below.
    m_objExplorerManager->NewRoot(std::to_string(deviceType->manufacturerId()) + "_" +
                                  std::to_string(deviceType->deviceTypeId()));
    InitFileBar();
    // Cleared as the last step, so that whatever the set-up did to the flag does not count as a
    // change by the user and raise the save question.
    m_bModified = false;
}

void Designer::undoFailedInit() {
    // The frame drops a page whose Init failed without releasing it: the connection and the
    // opened control would stay with the DTM for good. A later release finds nothing to give back.
    if (const auto access = m_objDataAccess.lock(); access && !m_sDataAccessReference.empty())
        com::resumeNext([&] { access->Disconnect(m_sDataAccessReference); });
    m_sDataAccessReference.clear();
    // Undoes initialize backwards: the connection, made last, goes first, then the opened control.
    // Each call has its own resumeNext so that a failure in one does not keep the other from being
    // tried, and the empty texts left behind are what a later PrepareToRelease tests.
    if (m_objDtmControlSupport && !m_sInvokeId.empty())
        com::resumeNext([&] { m_objDtmControlSupport->ControlReleased(m_sInvokeId); });
    m_sInvokeId.clear();
}

// Hands the bar the device's versions and identity, the services and the project path. It needs
// the services and the schema cache that initialize stored, so it cannot run earlier.
void Designer::InitFileBar() {
    const auto gui = guiSupport();
    const auto deviceType = com::required(gui->DeviceType(), kDesignerSource, "The DTM has no device type");
    const auto version = deviceType->VersionInformation();
    // A device type without version information gives the empty text to both version functions
    // instead of a null access.
    const std::string versionText = version ? version->version() : std::string();
    auto& bar = *LoadSaveControl;
    bar.setXmlMajorversion(controls::MajorVersionNumber(versionText));
    bar.setXMLMinorVersion(controls::MinorVersionNumber(versionText));
    bar.setEditSuffix(kFileKind);
    // The bar takes manufacturer and type as 16-bit numbers, while the page keeps the 32-bit
    // values of the device type in its own members below.
    const int16_t manufacturer = com::CInt(com::Variant(deviceType->manufacturerId()));
    const int16_t type = com::CInt(com::Variant(deviceType->deviceTypeId()));
    bar.LoadSave_Initialize(m_objResourceServer, m_objUserMessageService, gui->ProjectRelatedPath(), m_objSchemaCache,
                            manufacturer, type);
    const std::string role = gui->TextForUserLevel(gui->userLevel());
    bar.StatusBarUserRole(role);
    m_lManufacturerId = deviceType->manufacturerId();
    m_lDeviceTypeId = deviceType->deviceTypeId();
    bar.StatusBarUserRole(role);
    bar.LockUnlockSaveSaveAsButton(true);
}

// Reads the bar and not m_lManufacturerId and m_lDeviceTypeId, so the text follows what the bar
// currently holds. The "_" is the same separator that IdentityFromFileName splits at.
std::string Designer::IdentityText() const {
    return std::to_string(LoadSaveControl->MfrId()) + "_" + std::to_string(LoadSaveControl->deviceTypeCode());
}

bool Designer::PrepareToRelease() {
    // A design the user chose not to save, or one the export found incomplete (told), does not
    // stop the release; one the user wanted saved and that could not be written to its file (held
    // or replaced by another program, a full disk) keeps the page open with it, as released it
    // would be gone unsaid.
    SaveAnswer answer = SaveAnswer::GoOn;
    // Asked first, while the managers and services that a save may need are still held. If the
    // question itself raises, the answer stays GoOn and the release proceeds; NotWritten is the
    // one answer that stops it, and nothing has been changed by then.
    com::resumeNext([&] { answer = askToSave(); });
    if (answer == SaveAnswer::NotWritten)
        return false;
    // Set before the controls are disabled: disabling can raise events such as a loss of focus,
    // and the connected handlers return at once when they see this flag. Set later, they could run
    // against a page that is half taken down.
    m_bReleasing = true;
    // One resumeNext per control, so a control that fails to be disabled does not leave the ones
    // after it enabled.
    for (const auto& control : Controls())
        com::resumeNext([&] { control->setEnabled(false); });
    com::resumeNext([&] { setEnabled(false); });
    m_objExplorerManager.reset();
    m_objLayoutManager.reset();
    // The control and the connection are given back before the pointers below are dropped, since
    // the calls go through them. The data access is held weakly: if the DTM is already gone, the
    // disconnect is skipped. Empty texts, as a failed Init leaves them, skip both calls.
    if (m_objDtmControlSupport && !m_sInvokeId.empty())
        com::resumeNext([&] { m_objDtmControlSupport->ControlReleased(m_sInvokeId); });
    if (const auto access = m_objDataAccess.lock(); access && !m_sDataAccessReference.empty())
        com::resumeNext([&] { access->Disconnect(m_sDataAccessReference); });
    m_sInvokeId.clear();
    m_sDataAccessReference.clear();
    m_objGUISupport.reset();
    m_objDataAccess.reset();
    m_objDataAccessExtentA.reset();
    m_objPlinthDtm.reset();
    m_objDtmControlSupport.reset();
    m_objResourceServer.reset();
    m_objSchemaCache.reset();
    m_objUserMessageService.reset();
    m_objTablesServer.reset();
    m_objAccessInformation.reset();
    // The bar was handed the services in LoadSave_Initialize, so it is told of the release too. A
    // failure here must not keep the connections from being cleared.
    com::resumeNext([&] { LoadSaveControl->LoadSave_Release(); });
    m_connections.clear();
    return true;
}

// Three separate traps: when the texts of the form cannot be loaded, the palette and the layout
// pane still get theirs. The call in the first one is qualified because the plain name would find
// this member function.
void Designer::LocalizeControls() {
    com::trap([&] { controls::LocalizeControls(*this, m_objResourceServer, m_sResourceBase); });
    com::trap([&] { ToolBox->LoadResStrings(); });
    com::trap([&] { Layout->LoadResStrings(); });
}

// Compares the design with the access information and changes how fields and nodes look, without
// removing anything. An error ends the marking at that point but does not reach the caller, and
// the modified flag is set either way.
void Designer::MarkUnavailableItems() {
    com::trap([&] {
        // Making the first child visible opens the tree below the root, after which the root is
        // selected. An empty design has no child to show and is left as it is.
        const auto root = Explorer->Nodes()->find(ExplorerDefs::kRootKey);
        if (root && root->children() > 0) {
            root->child()->EnsureVisible();
            SelectNode(root);
        }
        auto& info = *com::required(m_objAccessInformation, kDesignerSource, "No access information");
        for (const auto& control : layouts().TextBoxes()) {
            auto box = std::dynamic_pointer_cast<ui::TextBox>(control);
            if (!box)
                continue;
            // The box's tag holds the parameter's name, which gives three cases: a parameter that
            // can be written leaves the box alone, one without write access makes it read-only,
            // and one the device lacks makes it invalid.
            const auto parameter = controls::FindParameterByName(box->tag(), *info.Parameter());
            if (parameter && !parameter->writeAccess())
                StandardVisualizationDefs::SetTextBoxReadOnly(*box);
            if (parameter)
                continue;
            StandardVisualizationDefs::SetTextBoxInvalid(*box);
            // An element's name is also the key of its explorer node, so the tree can be marked
            // along with the layout. A box without a node is marked in the layout alone.
            if (const auto node = Explorer->Nodes()->find(box->name()))
                StandardVisualizationDefs::SetNodeGrayed(*node);
        }
        // A button's functions are the child nodes of its explorer node, with texts such as "48
        // (0)". Only the children the device lacks are grayed; the button and its own node keep
        // their look, since its other functions may still be offered.
        for (const auto& button : layouts().CommandButtons()) {
            const auto node = Explorer->Nodes()->find(button->name());
            if (!node)
                continue;
            for (const auto& child : node->childNodes())
                if (!offersFunction(info, child->text()))
                    StandardVisualizationDefs::SetNodeGrayed(*child);
        }
    });
    m_bModified = true;
}

double Designer::MeasureText(const std::string& text) { return ui::Metrics::textWidth(text, kDesktopFontSize); }

// For "C:\Plans\17_6_2_1.app" the name splits into "17", "6", "2" and "1.app", giving manufacturer
// "17" and type "6". With the folder left on, "C:\my_plans\17_6_2_1.app" would split into five
// parts, pass the count below and give "C:\my" as the manufacturer. The parts are kept as text and
// are not checked to be numbers.
void Designer::IdentityFromFileName(const std::string& fileName) {
    m_sFileManufacturer = "0";
    m_sFileDeviceType = "0";
    // File dialogs answer either separator; a folder's "_" must not count as a part of the name.
    const auto slash = fileName.find_last_of("\\/");
    // Without a separator the whole text is taken as the name.
    const auto parts = com::Split(slash == std::string::npos ? fileName : fileName.substr(slash + 1), "_");
    // Other counts leave the "0" and "0" set above, so values from an earlier file do not linger.
    if (parts.size() != 4 && parts.size() != 5)
        return;
    m_sFileManufacturer = parts[0];
    m_sFileDeviceType = parts[1];
}

// The layout pane calls this through ILayoutHost; the trap keeps a failure of the status bar from
// breaking off the caller's work.
void Designer::DisplayText(std::string p_strText) {
    com::trap([&] { LoadSaveControl->StatusBarMessage(p_strText); });
}

com::Variant Designer::TextWidth(const std::string& p_strText) {
    MeasureText(p_strText);
    return {};
}

// The page is handed to Connect as the callback, so the whole interface has to be there. Put
// answers False and Get the empty text, as the page keeps no data to take or give.
bool Designer::Put(const std::string&, const std::string&) { return false; }
std::string Designer::Get(const std::string&) { return {}; }
void Designer::OnAccessFinished(const std::string&, bool) {}
void Designer::OnAbort(const std::string&) {}
void Designer::OnError(long, const std::string&) {}
void Designer::DTMStatus(long) {}
void Designer::OnGUIParameterChanged(const std::string&) {}

// The members that can be called by name. The table is built on the first call and shared by all
// pages, which is why its functions receive the page as an argument and must not capture one.
const com::DispatchTable& Designer::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<Designer> t;
        t.property("hwnd", [](Designer& d) { return com::Variant(d.hwnd()); });
        t.property("ResourceBase", [](Designer& d) { return com::Variant(d.ResourceBase()); });
        t.method("DisplayText", [](Designer& d, std::vector<com::Variant>& args) {
            // Exactly one argument is accepted; it is then converted to text.
            com::DispatchTable::checkArgs(args, 1, 1);
            d.DisplayText(com::CStr(args[0]));
            return com::Variant();
        });
        t.method("TextWidth", [](Designer& d, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return d.TextWidth(com::CStr(args[0]));
        });
        // Adds the members of the base control, so that they can be reached by name on the page as
        // well.
        t.inherit(ui::UserControl::memberTable());
        return t;
    }();
    return table;
}

} // namespace ScreenForge
