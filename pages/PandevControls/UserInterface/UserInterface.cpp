/*
 * Runs a page that shows one designed screen of a device, with a message pane below it and a
 * button bar. The page is built first, then Init attaches it to its DTM, locks the data set, opens
 * a data connection, and picks the screen whose function id matches the function call. From then
 * on, events from the screen, the buttons, the data access and the lock service drive it. The lock
 * flag and the screen's user level together decide whether its controls are enabled.
 * PrepareToRelease, or undoFailedInit after a failed Init, gives the connection and the locks
 * back.
 */
#include "PandevControls/UserInterface/UserInterface.h"

#include "PandevControls/common/FormLayout.h"
#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlan/CXML_Application.h"
#include "ScreenPlan/CXML_Device.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "common/Help.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevResources.h"
#include "core/dtm/PandevTools.h"
#include "core/parameters/ParameterManager.h"
#include "dataaccess/IZEBDataAccess.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/FunctionCall.h"
#include "fdt/VersionInformation.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/Frame.h"
#include "ui/RichTextBox.h"
#include "ui/Screen.h"
#include "ui/Timer.h"

#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Paths.h"

namespace PandevControls {

namespace {

// Used as a lower bound: a DTM state of 6 or more makes Init treat the page as online.
constexpr long kUserInterfaceCommunicationSetState = 6;
constexpr const char* kInitSource = "Init";
constexpr const char* kFileSource = "XML File Access";
constexpr const char* kUserLevelNames[] = {"", "Observer", "Operator", "Maintenance", "Planning Engineer"};

void debugLine(const std::string& line) { os::Debugger::output("UserInterface --> " + line); }

// The English name of a screen's user level; none for 0.
std::string UserLevelName(long userLevel) {
    // The range check keeps the index inside the five-entry table: 4 gives "Planning Engineer",
    // while 5 or -1 gives an empty string instead of reading past the array.
    return userLevel >= 1 && userLevel <= 4 ? kUserLevelNames[userLevel] : std::string();
}

} // namespace

// Construction and build are separate steps. The page has to be owned by a shared_ptr, because
// Init later calls shared_from_this to hand itself out as a callback.
std::shared_ptr<UserInterface> UserInterface::create() {
    auto page = std::make_shared<UserInterface>();
    page->build();
    return page;
}

void UserInterface::build() {
    using P = UserInterface;
    // One table serves all pages, since its rows hold member pointers and not controls of a
    // particular page. A frame's row stands before the rows that name it as their container.
    static const FormLayout<UserInterface> kForm = {
        row(&P::checkCyclical, "checkCyclical", {180, 0, 1575, 315}, {.caption = "Read cyclically"}),
        row(&P::frmVisualization, "frmVisualization", {180, 180, 1215, 615}),
        row(&P::Visualization, "Visualization", {30, 180, 2055, 1215}, {.container = "frmVisualization"}),
        row(&P::frmMessages, "frmMessages", {1935, 0, 2055, 1455}),
        row(&P::txtMessages, "txtMessages", {30, 180, 3735, 1095}, {.container = "frmMessages"}),
        row(&P::Frame, "Frame", {0, 0, 7455, 15}),
    };
    Move(0, 0, 7500, 6000);
    kForm.build(*this);
    TimerCyclical = add<ui::Timer>("TimerCyclical");
    // The timer starts switched off, so building a page starts no cyclic reading.
    TimerCyclical->setEnabled(false);
    TimerCyclical->setInterval(kCyclicInterval);
    Frame->setVisible(false);
    txtMessages->setMultiLine(true);
    addButtonBar();
}

// Dereferences the button bar and the child controls, so build must have run before it.
void UserInterface::connectHandlers() {
    connectLockHandlers();
    auto& bar = *buttonBar();
    connectHandler(bar.Apply, &UserInterface::ButtonControl_Apply);
    connectHandler(bar.OK, &UserInterface::ButtonControl_OK);
    connectHandler(bar.Cancel, &UserInterface::ButtonControl_Cancel);
    connectHandler(bar.Close, &UserInterface::ButtonControl_Close);
    connectHandler(bar.Help, &UserInterface::ButtonControl_Help);
    connectHandler(bar.Read, &UserInterface::ButtonControl_Read);
    connectHandler(bar.Write, &UserInterface::ButtonControl_Write);
    connectHandler(checkCyclical->Click, &UserInterface::checkCyclical_Click);
    connectHandler(TimerCyclical->Tick, &UserInterface::TimerCyclical_Timer);
    connectHandler(Click, &UserInterface::UserControl_Click);
    connectHandler(Resize, &UserInterface::UserControl_Resize);
    connectHandler(txtMessages->GotFocus, &UserInterface::txtMessages_GotFocus);
    connectHandler(Visualization->PrepareSingleData, &UserInterface::Visualization_PrepareSingleData);
    connectHandler(Visualization->ValidateSingleData, &UserInterface::Visualization_ValidateSingleData);
    connectHandler(Visualization->ControlClick, &UserInterface::Visualization_ControlClick);
    connectHandler(Visualization->ErrorEvent, &UserInterface::Visualization_Error);
}

// True once release has begun, and also while the page has no DTM. The data access callbacks test
// it before they touch the page.
bool UserInterface::released() const { return releasing() || !m_objPlinthDtm; }

// Observer and operator screens are for viewing: their controls stay disabled even when this page
// holds the data set.
bool UserInterface::viewingScreen() const {
    const auto level = Visualization->UserLevel();
    return level == ScreenPlan::fdt_observer || level == ScreenPlan::fdt_operator;
}

// Returns true only if every step up to the last one in the trapped block has run. An error ends
// the block through the trap, and a missing application ends it by a plain return; both leave
// shown false and lead to undoFailedInit.
bool UserInterface::Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) {
    debugLine("IDtmActiveXControl_Init --> Start");
    bool shown = false;
    const auto failure = com::trap([&] {
        beginInit();
        m_sInitFailure.clear();
        takeDtm(dtm);
        m_objDataAccess = std::dynamic_pointer_cast<dataaccess::IZEBDataAccess>(dtm.lock());
        m_bOnlineAvailable = m_objPlinthDtm->State() >= kUserInterfaceCommunicationSetState;
        takeManagers();
        takeControlSupport(invokeId);
        // Must come before the access information, the screen file and the function call are
        // loaded, as all three loaders are given this cache.
        createSchemaCache({"\\..\\XML\\ZEBAccessInformationSchema.xml", "\\..\\XML\\ZEBParameterAccessSchema.xml",
                           "\\..\\XML\\ZEBFunctionAccessSchema.xml", "\\..\\XML\\ScreenPlanSchema.xml"});
        createTableServer();
        // Handlers are attached before the data set is locked and the connection opened, so events
        // from those steps onward find their receivers.
        connectHandlers();
        controlOpened();
        lockDataSet();

        auto& bar = *buttonBar();
        bar.SetResourceServer(m_objResourceServer);
        // Online, the bar shows its fourth standard button plus added ones for reading and
        // writing, at indexes 0 and 1. Offline, it shows the first three standard buttons instead.
        if (m_bOnlineAvailable) {
            bar.SetButtonsVisible(false, false, false, true);
            bar.AddButton(PageText(kReadCaptionText), PageText(kReadStatusText), 0);
            bar.AddButton(PageText(kWriteCaptionText), PageText(kWriteStatusText), 1);
        } else {
            bar.SetButtonsVisible(true, true, true, false);
        }
        // Without a data access the connection id stays empty, and that is what later keeps
        // Disconnect from being called.
        if (m_objDataAccess)
            m_sConnectionId = m_objDataAccess->Connect(
                std::dynamic_pointer_cast<dataaccess::IZEBDataAccessCallback>(shared_from_this()));
        loadAccessInformation();
        const auto application = loadApplication(functionCall);
        if (!application) {
            // No screen of this function: the page says so and does not open.
            if (m_objUserMessageService)
                m_objUserMessageService->ShowError(PageText(kNoApplicationText), "");
            return;
        }
        // The screen has to be shown first: the user level, the title and the wanted size used
        // below are all read from Visualization.
        ShowApplication(*application);
        bar.ShowUserInfo(m_objDtm.lock()->UserName(), UserLevelName(static_cast<long>(Visualization->UserLevel())));
        ArrangePage();
        frmMessages->setCaption(PageText(kMessagesCaptionText));
        frmVisualization->setCaption(Visualization->Title());
        txtMessages->setBackColor(ui::kColorWindowBackground);
        txtMessages->setWordWrap(false);
        ShowStoredValues();
        EnableScreenControls(false);
        // Starts from everything disabled, then enables only if the screen is not a viewing one
        // and the data set is not locked. An operator screen therefore stays disabled even with
        // the lock flag clear.
        EnableScreenControls(!(viewingScreen() || m_bDataSetIsLocked));
        bar.EnableRead();
        shown = true;
    });
    // The text stored by failInit is preferred. For errors raised elsewhere the message is put
    // together from the trapped error in the same "source: description" form.
    if (failure && m_objUserMessageService)
        m_objUserMessageService->ShowError(
            m_sInitFailure.empty() ? failure->source() + ": " + failure->description() : m_sInitFailure, "");
    if (!shown)
        undoFailedInit();
    debugLine(std::string("IDtmActiveXControl_Init --> End ") + (shown ? "True" : "False"));
    return shown;
}

void UserInterface::undoFailedInit() {
    // The frame may drop a page whose Init failed without releasing it: what would keep the
    // data set locked and the connection open goes back here, and a later release finds nothing.
    if (m_objDataAccess && !m_sConnectionId.empty())
        com::resumeNext([&] { m_objDataAccess->Disconnect(m_sConnectionId); });
    // With the id cleared, a later PrepareToRelease skips Disconnect, so the connection is not
    // closed twice.
    m_sConnectionId.clear();
    com::resumeNext([&] { giveBackLocks(); });
}

// Keeps the message for the user and then raises the error, which ends Init through its trap.
// Callers count on not getting control back and so do not return after it.
void UserInterface::failInit(long number, const std::string& source, const std::string& description) {
    m_sInitFailure = source + ": " + description;
    com::raise(number, source, description);
}

// With no data access the loader gets an empty text, and it is the loader that decides whether
// this counts as a failure.
void UserInterface::loadAccessInformation() {
    const std::string text = m_objDataAccess ? m_objDataAccess->AccessInformation(m_sConnectionId) : std::string();
    ZEBPDAccessInformation::CXMLLoad loader;
    if (!loader.LoadXML(text, m_objAccessInformation, m_objSchemaCache))
        failInit(kNoAccessInformation, kInitSource, loader.errorString());
}

// Returns the path of the screen file, or an empty string if none is found. Only in the empty case
// is missing filled, with the path that was expected, for use in the error message.
std::string UserInterface::findScreenFile(std::string& missing) {
    const auto main = com::required(m_objDtm.lock(), kInitSource, "The page has no DTM");
    const auto type = com::required(main->DeviceType(), kInitSource, "The DTM has no device type");
    const auto version = type->VersionInformation();
    const std::string versionText = version ? version->version() : std::string();
    // The major version serves only to name the missing file; the search itself gets the full
    // version text.
    const int16_t revision = PandevDtm::MajorVersionNumber(versionText);
    const int32_t manufacturer = type->manufacturerId();
    const int32_t deviceType = type->deviceTypeId();
    const auto language = static_cast<int16_t>(m_objResourceServer->LanguageId());
    const std::string folder = main->ProjectRelatedPath();
    std::string file = PandevDtm::FindDeviceXmlFile(folder, PandevDtm::ScreenDescriptionKind, manufacturer, deviceType,
                                                    language, static_cast<int16_t>(m_objResourceServer->DefaultLanguageId()),
                                                    versionText);
    // Runs only when the search found nothing, and hands over the same folder, ids and version
    // that were searched for.
    if (file.empty() && m_objParameterManager)
        m_objParameterManager->NoticeUnusedDeviceFiles(PandevDtm::ScreenDescriptionKind, folder, manufacturer,
                                                       deviceType, versionText);
    if (file.empty())
        missing = os::nativePath(folder + "\\" +
                                 PandevDtm::DeviceXmlFileName(manufacturer, deviceType, revision, language,
                                                              PandevDtm::ScreenDescriptionKind))
                      .string();
    return file;
}

// Has three outcomes: the matching application, null when the screen file has none for the
// function id, or a raised error when a file or the function call cannot be loaded. Init shows a
// different message for null than for an error.
std::shared_ptr<ScreenPlan::CXML_Application> UserInterface::loadApplication(const std::string& functionCall) {
    std::string missing;
    const std::string file = findScreenFile(missing);
    ScreenPlan::CXMLLoad loader;
    // Designed functions come from the screen file alone: without one the device type has none.
    if (file.empty())
        failInit(kNoScreenFile, kFileSource, "The device type has no screen description file (" + missing + ")");
    if (!loader.Load(file, m_objScreenDescription, m_objSchemaCache))
        failInit(kNoScreenFile, kFileSource, loader.errorString());

    std::shared_ptr<fdt::FunctionCall> call;
    fdt::FunctionCallConverter converter;
    if (!converter.Read(functionCall, call, m_objSchemaCache))
        failInit(kNoFunctionCall, kInitSource, converter.errorString());
    // The last application of the id wins.
    std::shared_ptr<ScreenPlan::CXML_Application> chosen;
    const auto& applications = m_objScreenDescription->Application();
    // The collection counts from 1, so the bound is inclusive. The loop does not stop at a match:
    // with ids 5, 7, 5 and a call for 5, the third item is chosen.
    for (long i = 1; i <= applications->Count(); ++i)
        if (applications->Item(i)->functionId() == call->functionId())
            chosen = applications->Item(i);
    return chosen;
}

// Each closing step runs under resumeNext, so one that fails does not stop the rest. Disconnecting
// and giving back the locks come before the references are dropped, since they still need those
// objects.
bool UserInterface::PrepareToRelease() {
    debugLine("IDtmActiveXControl_PrepareToRelease --> Start");
    com::resumeNext([&] { disableControls(); });
    com::resumeNext([&] { closeHelp(); });
    com::resumeNext([&] { controlReleased(); });
    if (m_objDataAccess && !m_sConnectionId.empty())
        com::resumeNext([&] { m_objDataAccess->Disconnect(m_sConnectionId); });
    m_sConnectionId.clear();
    com::resumeNext([&] { giveBackLocks(); });
    beginRelease();
    m_objDataAccess.reset();
    m_objAccessInformation.reset();
    m_objScreenDescription.reset();
    dropReferences();
    debugLine("IDtmActiveXControl_PrepareToRelease --> End");
    return true;
}

// --- button bar ---

void UserInterface::ButtonControl_OK() {
    ButtonControl_Apply();
    ButtonControl_Cancel();
}

void UserInterface::ButtonControl_Cancel() { ButtonControl_Close(); }

void UserInterface::ButtonControl_Close() { closeRequest(); }

void UserInterface::ButtonControl_Help() {
    m_lHelpWindow = controls::ShowHelp(Visualization->HelpPath(), 0, hWnd());
}

void UserInterface::UserControl_Click() { Visualization->ResetAllSelections(); }

// The pane shows no caret; a headless pane has none to hide.
void UserInterface::txtMessages_GotFocus() {}

void UserInterface::Visualization_Error(const std::string& error) { ShowInfoMessage(error, false); }

// --- callbacks of the data access ---

void UserInterface::OnAbort(const std::string& reference) {
    if (released())
        return;
    ShowInfoMessage(PageText(kAbortText) + ": " + reference + "\r\n", true);
}

// The error number is dropped; only the description reaches the user.
void UserInterface::OnError(long, const std::string& description) {
    if (released())
        return;
    ShowErrorMessage(description, true);
}

// Status changes have no effect on this page.
void UserInterface::DTMStatus(long) {}


// --- locking ---

void UserInterface::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    m_bDataSetIsLocked = true;
    ShowInfoMessage(PageText(kLockedByText) + " " + userName, true);
    EnableScreenControls(false);
    buttonBar()->EnableRead();
}

void UserInterface::m_objPlinthDtm_UnlockDataSet(const std::string& userName) {
    // Through the page's own count, so that the release gives back every lock granted here.
    lockDataSet();
    // The flag is tested after the attempt to lock. If it is still set, the page stays disabled
    // and reports no unlocking.
    if (m_bDataSetIsLocked)
        return;
    ShowInfoMessage(PageText(kUnlockedText) + " " + userName, true);
    EnableScreenControls(!viewingScreen());
    buttonBar()->EnableRead();
    ShowInfoMessage("", true);
}

// --- layout ---

void UserInterface::ArrangePage() {
    // Set first because the later Move of this frame passes no height, and the text box inside
    // takes its height from the frame.
    frmMessages->setHeight(kMessagesHeight);
    const float s = ScrollBarHeightTwips();
    const float barHeight = buttonBar()->StripHeight();
    // 60 covers the inner margins of 30 on both sides and 360 the outer ones of 180. A screen 6000
    // wide with a scroll bar of 255 wants 6675.
    const float wantedWidth = Visualization->absoluteWidth() + s + 60 + 360;
    // The 750 is made of three outer gaps of 180 and the frame's inner 180 above and 30 below.
    // Unless limited, the screen thus gets its own height plus room for a scroll bar.
    const float wantedHeight = barHeight + Visualization->absoluteHeight() + kMessagesHeight + s + 720 + 30;
    float pageWidth = wantedWidth;
    if (wantedWidth < kMinimumSize)
        pageWidth = kMinimumSize;
    else if (wantedWidth > ui::Screen::Width())
        pageWidth = ui::Screen::Width();
    float pageHeight = wantedHeight;
    if (wantedHeight > ui::Screen::Height())
        pageHeight = ui::Screen::Height();
    else if (wantedHeight < kMinimumSize)
        pageHeight = kMinimumSize;
    frmVisualization->Move(180, 180, pageWidth - 360, pageHeight - barHeight - kMessagesHeight - 540);
    Visualization->Move(30, 180, frmVisualization->width() - 60, frmVisualization->height() - 180 - 30);
    // Placed half a message height below the frame's top edge: if the screen frame ends at 3180
    // and the messages are 1400 high, the box lands at 3180 + 180 + 700 = 4060.
    checkCyclical->Move(180, frmVisualization->top() + frmVisualization->height() + 180 + kMessagesHeight / 2);
    frmMessages->Move(checkCyclical->left() + 180 + checkCyclical->width(),
                      frmVisualization->top() + frmVisualization->height() + 180,
                      pageWidth - 540 - checkCyclical->width());
    txtMessages->Move(30, 180, frmMessages->width() - 60, frmMessages->height() - 30 - 180);
    // The bar takes height before width, the reverse of Move.
    buttonBar()->SetSize(static_cast<int32_t>(pageHeight), static_cast<int32_t>(pageWidth));
    setHeight(pageHeight);
    setWidth(pageWidth);
}

// Repeats the layout for a size given from outside, keeping the left and top positions that
// ArrangePage set. Each move is guarded by itself, so a size that one control refuses does not
// keep the others from being placed.
void UserInterface::UserControl_Resize() {
    // Until build has created the controls there is nothing to lay out.
    if (!Visualization)
        return;
    const float barHeight = buttonBar()->StripHeight();
    // Must come first, as the moves below read the new frame height. With a height of 6000, a bar
    // of 400 and messages of 1455, the frame gets 3605; from top 180 the messages then start at
    // 3965 and end at 5420, 180 above the bar.
    com::resumeNext([&] {
        frmVisualization->Move(frmVisualization->left(), frmVisualization->top(), width() - 360,
                               height() - barHeight - frmMessages->height() - 540);
    });
    com::resumeNext([&] {
        Visualization->Move(30, 180, frmVisualization->width() - 60, frmVisualization->height() - 180 - 30);
    });
    com::resumeNext([&] {
        checkCyclical->Move(checkCyclical->left(),
                            frmVisualization->top() + frmVisualization->height() + 180 + frmMessages->height() / 2);
    });
    com::resumeNext([&] {
        frmMessages->Move(frmMessages->left(), frmVisualization->top() + frmVisualization->height() + 180,
                          width() - 540 - checkCyclical->width());
    });
    com::resumeNext([&] { txtMessages->Move(30, 180, frmMessages->width() - 60, frmMessages->height() - 30 - 180); });
    com::resumeNext([&] { buttonBar()->SetSize(height(), width()); });
}

} // namespace PandevControls
