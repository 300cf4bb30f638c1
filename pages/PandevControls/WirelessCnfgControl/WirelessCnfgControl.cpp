/*
 * Builds the wireless page of a HART device and fills it from values read from that device. build
 * lays out the controls, and Init then attaches the managers, connects the events, asks for the
 * data set lock and sends the opening reads. Reading is asynchronous: sendReads returns at once,
 * the parameter manager's events later end the wait, and ShowWirelessData copies the stored values
 * into the controls. Entry stays closed while a read runs and opens again only when mayEdit
 * agrees. The bar's busy state, m_bWriting and m_bDataSetIsLocked carry the state between these
 * events.
 */
#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"

#include "PandevCommand/Fdt_entryPoint.h"
#include "PandevControls/common/FormLayout.h"
#include "PandevControls/common/WriteEnds.h"
#include "PandevTables/Server.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ShownValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/Picture.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Debugger.h"

#include <algorithm>
#include <utility>

namespace PandevControls {

namespace {

constexpr const char* kPrefix = "Wireless Config Control --> IDtmActiveXControl_Init --> ";
constexpr const char* kWirelessCnfgControlOk = "Ok";
// These three are text numbers resolved through text(), not commands. The reading text has a
// second role: tellFailure compares the status line with it to see whether any other message has
// arrived since the wait began.
constexpr int16_t kWirelessCnfgControlReadingText = 1615;
constexpr int16_t kWirelessCnfgControlNotReadText = 1603;
constexpr int16_t kWirelessCnfgControlNotWrittenText = 1614;

// The reads of the page.
constexpr int16_t kReadJoinStatus = 769;
constexpr int16_t kReadJoinMode = 772;
// A text number among the command numbers. It is the same number as the tag of lblJoinMode in the
// form table, because showJoinMode writes that caption anew; the two must be changed together.
constexpr int16_t kJoinModeCaption = 2708;
constexpr int16_t kReadNetworkId = 774;
constexpr int16_t kReadBatteryLife = 778;
constexpr int16_t kReadDeviceHealth = 779;

// Rows of caption and value inside a frame.
constexpr float kRowTop = 360;
constexpr float kRowStep = 390;
constexpr float kWirelessCnfgControlRowHeight = 255;
// The stage rows of the join flow stand further apart than the value rows. The last one, row 10,
// starts at 360 + 10 * 420 = 4560 and ends at 4815, which leaves room for the read button at 5000.
constexpr float kStageStep = 420;


// Rows count from 0, and a caption and its value share a row number so that they line up. Row 6,
// the last in frmJoinStatus, starts at 360 + 6 * 390 = 2700 and ends at 2955, inside the frame's
// height of 3255.
Bounds captionAt(int row, float width) { return {120, kRowTop + static_cast<float>(row) * kRowStep, width, kWirelessCnfgControlRowHeight}; }
Bounds valueAt(int row, float left, float width) {
    return {left, kRowTop + static_cast<float>(row) * kRowStep, width, kWirelessCnfgControlRowHeight};
}
Bounds stageLabelAt(int row) { return {240, kRowTop + static_cast<float>(row) * kStageStep, 3800, kWirelessCnfgControlRowHeight}; }
// Raised by 15 against the label of the same row, so the image of row 0 spans 345 to 585 beside a
// label that spans 360 to 615.
Bounds stageImageAt(int row) { return {4200, kRowTop + static_cast<float>(row) * kStageStep - 15, 240, 240}; }

// A value of the data set as a time of day; nothing when it is none.
std::optional<com::Date> timeOf(const com::Variant& value) {
    // The conversion reports a bad value as an error; the trap turns that into an empty result, so
    // callers test the optional instead of handling errors themselves.
    std::optional<com::Date> time;
    if (com::trap([&] { time = com::CDate(value); }))
        return std::nullopt;
    return time;
}

// Pads for the time boxes: 7 gives "07" and 12 gives "12". The number must not be negative, since
// a minus sign would end up behind the zero.
std::string twoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

} // namespace

// Construction has two steps: build runs only once a shared pointer owns the page. The result has
// its controls but no device, no managers and no connected events; those come with Init.
std::shared_ptr<WirelessCnfgControl> WirelessCnfgControl::create() {
    auto page = std::make_shared<WirelessCnfgControl>();
    page->build();
    return page;
}

void WirelessCnfgControl::build() {
    using L = ui::Label;
    using P = WirelessCnfgControl;
    // The table is static and so made once for all pages; it can serve each of them because its
    // rows hold member pointers, not controls. row fills a member of the page, while plain makes a
    // control without one, which can then be reached only by its name. Containers are given by
    // name as well, and each container's row stands before the rows that refer to it.
    static const FormLayout<WirelessCnfgControl> kForm = {
        row(&P::frmWirelessCnfg, "frmWirelessCnfg", {0, 0, 13695, 9015}),

        row(&P::Frame1, "Frame1", {60, 60, 7020, 3255}, {.tag = "2700", .caption = "Network Settings", .container = "frmWirelessCnfg"}),
        plain<L, P>("lblNetworkId", {120, 400, 2400, kWirelessCnfgControlRowHeight}, {.tag = "2701", .caption = "Network ID:", .container = "Frame1"}),
        row(&P::txtNetworkId, "txtNetworkId", {2600, 370, 1500, 285}, {.toolTipText = "2702", .container = "Frame1"}),
        plain<L, P>("lblNetworkIdHint", {120, 800, 6780, kWirelessCnfgControlRowHeight}, {.tag = "2703", .caption = "Please fill in the Network ID of the Wireless HART network.", .container = "Frame1"}),
        plain<L, P>("lblJoinKey", {120, 1400, 2400, kWirelessCnfgControlRowHeight}, {.tag = "2705", .caption = "Join Key (Hex):", .container = "Frame1"}),
        plain<L, P>("lblJoinKeyHint", {120, 1800, 6780, kWirelessCnfgControlRowHeight}, {.tag = "2707", .caption = "Please fill in the appropriate Join Key (4 sections with 8 Hex numbers each).", .container = "Frame1"}),
        row(&P::txtJoinKey1, "txtJoinKey1", {120, 2300, 1440, 285}, {.toolTipText = "2706", .container = "Frame1"}),
        plain<L, P>("lblKeyDash1", {1620, 2330, 120, kWirelessCnfgControlRowHeight}, {.caption = "-", .container = "Frame1"}),
        row(&P::txtJoinKey2, "txtJoinKey2", {1800, 2300, 1440, 285}, {.toolTipText = "2706", .container = "Frame1"}),
        plain<L, P>("lblKeyDash2", {3300, 2330, 120, kWirelessCnfgControlRowHeight}, {.caption = "-", .container = "Frame1"}),
        row(&P::txtJoinKey3, "txtJoinKey3", {3480, 2300, 1440, 285}, {.toolTipText = "2706", .container = "Frame1"}),
        plain<L, P>("lblKeyDash3", {4980, 2330, 120, kWirelessCnfgControlRowHeight}, {.caption = "-", .container = "Frame1"}),
        row(&P::txtJoinKey4, "txtJoinKey4", {5160, 2300, 1440, 285}, {.toolTipText = "2706", .container = "Frame1"}),

        row(&P::frmJoinStatus, "frmJoinStatus", {7200, 60, 6420, 3255}, {.tag = "2730", .caption = "Join Status", .container = "frmWirelessCnfg"}),
        plain<L, P>("lblWirelessModeCaption", captionAt(0, 3900), {.tag = "2731", .caption = "Wireless mode:", .container = "frmJoinStatus"}),
        row(&P::lblWirelessMode, "lblWirelessMode", valueAt(0, 4200, 2100), {.toolTipText = "2732", .container = "frmJoinStatus"}),
        plain<L, P>("lblJoinStatusCaption", captionAt(1, 3900), {.tag = "2733", .caption = "Join status:", .container = "frmJoinStatus"}),
        row(&P::lblJoinStatus, "lblJoinStatus", valueAt(1, 4200, 2100), {.toolTipText = "2734", .container = "frmJoinStatus"}),
        plain<L, P>("lblNoofNeighborsCaption", captionAt(2, 3900), {.tag = "2735", .caption = "No. of avail. neighbors:", .container = "frmJoinStatus"}),
        row(&P::lblNoofNeighbors, "lblNoofNeighbors", valueAt(2, 4200, 2100), {.toolTipText = "2736", .container = "frmJoinStatus"}),
        plain<L, P>("lblNoofAdvPacketsCaption", captionAt(3, 3900), {.tag = "2737", .caption = "No. of advertising packets received:", .container = "frmJoinStatus"}),
        row(&P::lblNoofAdvPackets, "lblNoofAdvPackets", valueAt(3, 4200, 2100), {.toolTipText = "2738", .container = "frmJoinStatus"}),
        plain<L, P>("lblNoofJoinAttemptsCaption", captionAt(4, 3900), {.tag = "2739", .caption = "No. of join attempts:", .container = "frmJoinStatus"}),
        row(&P::lblNoofJoinAttempts, "lblNoofJoinAttempts", valueAt(4, 4200, 2100), {.toolTipText = "2740", .container = "frmJoinStatus"}),
        plain<L, P>("lblJoinRetryTimerCaption", captionAt(5, 3900), {.tag = "2741", .caption = "Join retry timer [hh:mm:ss]:", .container = "frmJoinStatus"}),
        row(&P::lblJoinRetryTimer, "lblJoinRetryTimer", valueAt(5, 4200, 2100), {.toolTipText = "2742", .container = "frmJoinStatus"}),
        plain<L, P>("lblNetworkSearchtimerCaption", captionAt(6, 3900), {.tag = "2743", .caption = "Network search timer [hh:mm:ss]:", .container = "frmJoinStatus"}),
        row(&P::lblNetworkSearchtimer, "lblNetworkSearchtimer", valueAt(6, 4200, 2100), {.toolTipText = "2744", .container = "frmJoinStatus"}),

        row(&P::Frame3, "Frame3", {60, 3375, 7020, 2775}, {.tag = "2704", .caption = "Join Mode Configuration", .container = "frmWirelessCnfg"}),
        plain<L, P>("lblJoinMode", {120, 360, 2400, kWirelessCnfgControlRowHeight}, {.tag = "2708", .caption = "Join Mode:", .container = "Frame3"}),
        row(&P::optDontAttemptJoin, "optDontAttemptJoin", {360, 700, 6500, 300}, {.tag = "2709", .caption = "(0) Don't attempt to join", .container = "Frame3"}),
        row(&P::optJoinnow, "optJoinnow", {360, 1050, 6500, 300}, {.tag = "2710", .caption = "(1) Join now (returns to join mode 2 after joining)", .container = "Frame3"}),
        row(&P::optAttempttoJoin, "optAttempttoJoin", {360, 1400, 6500, 300}, {.tag = "2711", .caption = "(2) Attempt to join immediately on powerup or reset", .container = "Frame3"}),
        plain<L, P>("lblShedTime", {120, 1950, 3000, kWirelessCnfgControlRowHeight}, {.tag = "2712", .caption = "Join Shed Time [hh:mm:ss]:", .toolTipText = "2713", .container = "Frame3"}),
        row(&P::txtHours, "txtHours", {3300, 1920, 450, 285}, {.toolTipText = "2714", .container = "Frame3"}),
        plain<L, P>("lblColon1", {3780, 1950, 90, kWirelessCnfgControlRowHeight}, {.caption = ":", .container = "Frame3"}),
        row(&P::txtMinutes, "txtMinutes", {3900, 1920, 450, 285}, {.toolTipText = "2715", .container = "Frame3"}),
        plain<L, P>("lblColon2", {4380, 1950, 90, kWirelessCnfgControlRowHeight}, {.caption = ":", .container = "Frame3"}),
        row(&P::txtSeconds, "txtSeconds", {4500, 1920, 450, 285}, {.toolTipText = "2716", .container = "Frame3"}),

        row(&P::Frame4, "Frame4", {60, 6150, 7020, 2775}, {.tag = "2717", .caption = "Device Health", .container = "frmWirelessCnfg"}),
        plain<L, P>("lblNoofPacketsGenCaption", captionAt(0, 4800), {.tag = "2718", .caption = "No. of packets generated by the device since last report:", .container = "Frame4"}),
        row(&P::lblNoofPacketsGen, "lblNoofPacketsGen", valueAt(0, 5000, 1900), {.toolTipText = "2719", .container = "Frame4"}),
        plain<L, P>("lblNoofPacketsTerCaption", captionAt(1, 4800), {.tag = "2720", .caption = "No. of packets terminated by the device since last report:", .container = "Frame4"}),
        row(&P::lblNoofPacketsTer, "lblNoofPacketsTer", valueAt(1, 5000, 1900), {.toolTipText = "2721", .container = "Frame4"}),
        plain<L, P>("lblNoofMACMICCaption", captionAt(2, 4800), {.tag = "2722", .caption = "No. of MAC MIC failures since last report:", .container = "Frame4"}),
        row(&P::lblNoofMACMIC, "lblNoofMACMIC", valueAt(2, 5000, 1900), {.toolTipText = "2723", .container = "Frame4"}),
        plain<L, P>("lblNoofNetworkMICCaption", captionAt(3, 4800), {.tag = "2724", .caption = "No. of Network MIC failures since last report:", .container = "Frame4"}),
        row(&P::lblNoofNetworkMIC, "lblNoofNetworkMIC", valueAt(3, 5000, 1900), {.toolTipText = "2725", .container = "Frame4"}),
        plain<L, P>("lblPowerStatusCaption", captionAt(4, 4800), {.tag = "2726", .caption = "Power status:", .container = "Frame4"}),
        row(&P::lblPowerStatus, "lblPowerStatus", valueAt(4, 5000, 1900), {.toolTipText = "2727", .container = "Frame4"}),
        plain<L, P>("lblBatterylifeCaption", captionAt(5, 4800), {.tag = "2728", .caption = "Battery life remaining:", .container = "Frame4"}),
        row(&P::lblBatterylife, "lblBatterylife", valueAt(5, 5000, 1900), {.toolTipText = "2729", .container = "Frame4"}),

        row(&P::frmFlowofJoin, "frmFlowofJoin", {7200, 3375, 6420, 5535}, {.tag = "2745", .caption = "Flow of Join Status Information", .container = "frmWirelessCnfg"}),
        plain<L, P>("lblNwkPackHeard", stageLabelAt(0), {.tag = "2746", .caption = "Network packets heard:", .container = "frmFlowofJoin"}),
        row(&P::ImgNwkPackHeard, "ImgNwkPackHeard", stageImageAt(0), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblASNReq", stageLabelAt(1), {.tag = "2747", .caption = "ASN acquired:", .container = "frmFlowofJoin"}),
        row(&P::imgASNReq, "imgASNReq", stageImageAt(1), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblSSlotTime", stageLabelAt(2), {.tag = "2748", .caption = "Synchronized to slot time:", .container = "frmFlowofJoin"}),
        row(&P::imgSSlotTime, "imgSSlotTime", stageImageAt(2), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblAdvHeard", stageLabelAt(3), {.tag = "2749", .caption = "Advertisement heard:", .container = "frmFlowofJoin"}),
        row(&P::imgAdvHeard, "imgAdvHeard", stageImageAt(3), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblJoinRequested", stageLabelAt(4), {.tag = "2750", .caption = "Join requested:", .container = "frmFlowofJoin"}),
        row(&P::imgJoinRequested, "imgJoinRequested", stageImageAt(4), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblJoinRetrying", stageLabelAt(5), {.tag = "2751", .caption = "Join retrying:", .container = "frmFlowofJoin"}),
        row(&P::imgJoinRetrying, "imgJoinRetrying", stageImageAt(5), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblJoinFailed", stageLabelAt(6), {.tag = "2752", .caption = "Join failed:", .container = "frmFlowofJoin"}),
        row(&P::imgJoinFailed, "imgJoinFailed", stageImageAt(6), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblAuthenticated", stageLabelAt(7), {.tag = "2753", .caption = "Authenticated:", .container = "frmFlowofJoin"}),
        row(&P::imgAuthenticated, "imgAuthenticated", stageImageAt(7), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblNwkJoined", stageLabelAt(8), {.tag = "2754", .caption = "Network joined:", .container = "frmFlowofJoin"}),
        row(&P::imgNwkJoined, "imgNwkJoined", stageImageAt(8), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblNwkProperties", stageLabelAt(9), {.tag = "2755", .caption = "Negotiating network properties:", .container = "frmFlowofJoin"}),
        row(&P::imgNwkProperties, "imgNwkProperties", stageImageAt(9), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        plain<L, P>("lblNormalOperation", stageLabelAt(10), {.tag = "2756", .caption = "Normal operation commencing:", .container = "frmFlowofJoin"}),
        row(&P::imgNormalOperation, "imgNormalOperation", stageImageAt(10), {.toolTipText = "2759", .container = "frmFlowofJoin"}),
        row(&P::CmdReadJoinStatus, "CmdReadJoinStatus", {4200, 5000, 2000, 375}, {.tag = "2757", .caption = "Read Join Status", .toolTipText = "2758", .container = "frmFlowofJoin"}),

        row(&P::PicHARTWirelessLogo, "PicHARTWirelessLogo", {120, 9120, 2610, 525}),
    };
    Move(0, 0, 13830, 10200);
    kForm.build(*this);
    frmWirelessCnfg->setBorderStyle(0);
    // The position in this list is the bit number in the join status: ShowJoinFlow shows image n
    // for bit n. Reordering the list, or adding an image in the middle, would make the images
    // report the wrong stages.
    m_stageImages = {ImgNwkPackHeard, imgASNReq,     imgSSlotTime, imgAdvHeard,      imgJoinRequested,  imgJoinRetrying,
                     imgJoinFailed,   imgAuthenticated, imgNwkJoined, imgNwkProperties, imgNormalOperation};
    // The stages share one picture and differ only in visibility. They start hidden, so no stage
    // appears reached before a join status has been read.
    for (const auto& image : m_stageImages) {
        image->setPicture(ui::Picture::embedded("JoinStage", 16, 16));
        image->setVisible(false);
    }
    // Four boxes of 8 hex digits make up the 32 digits of a 128-bit key, as the hint in the frame
    // describes it.
    for (const auto& box : keyBoxes())
        box->setMaxLength(8);
    for (const auto& box : {txtHours, txtMinutes, txtSeconds})
        box->setMaxLength(2);
    PicHARTWirelessLogo->setPicture(ui::Picture::embedded("HARTWirelessLogo", 174, 35));
    addButtonBar();
}

// Needs the parameter manager and the button bar, since both are dereferenced here; Init therefore
// calls it after takeManagers and setUpBar.
void WirelessCnfgControl::connectHandlers() {
    using P = WirelessCnfgControl;
    connectLockHandlers();
    auto& parameters = *m_objParameterManager;
    connectHandler(parameters.GoingOnline, &P::m_objParameterManager_GoingOnline);
    connectHandler(parameters.SequenceFinished, &P::m_objParameterManager_SequenceFinished);
    connectHandler(parameters.UserDefinedCommandFinished, &P::m_objParameterManager_UserDefinedCommandFinished);
    connectHandler(parameters.DeviceStatus, &P::m_objParameterManager_DeviceStatus);
    connectHandler(parameters.InformationAvailable, &P::m_objParameterManager_InformationAvailable);
    connectHandler(buttonBar()->Apply, &P::ButtonControl_Apply);
    connectHandler(buttonBar()->OK, &P::ButtonControl_OK);
    connectHandler(buttonBar()->Cancel, &P::ButtonControl_Cancel);
    connectHandler(buttonBar()->Help, &P::ButtonControl_Help);
    connectHandler(CmdReadJoinStatus->Click, &P::CmdReadJoinStatus_Click);
    connectHandler(txtNetworkId->Validate, &P::txtNetworkId_Validate);
    connectHandler(txtJoinKey1->GotFocus, &P::txtJoinKey1_GotFocus);
    connectHandler(txtJoinKey2->GotFocus, &P::txtJoinKey2_GotFocus);
    connectHandler(txtJoinKey3->GotFocus, &P::txtJoinKey3_GotFocus);
    connectHandler(txtJoinKey4->GotFocus, &P::txtJoinKey4_GotFocus);
    connectHandler(txtJoinKey1->Change, &P::txtJoinKey1_Change);
    connectHandler(txtJoinKey2->Change, &P::txtJoinKey2_Change);
    connectHandler(txtJoinKey3->Change, &P::txtJoinKey3_Change);
    connectHandler(txtJoinKey4->Change, &P::txtJoinKey4_Change);
    // The three time boxes share one key handler, so a rule for typed characters applies to hours,
    // minutes and seconds alike.
    for (const auto& box : {txtHours, txtMinutes, txtSeconds})
        connectHandler(box->KeyPress, &P::txtTime_KeyPress);
    connectHandler(Resize, &P::UserControl_Resize);
}

// The whole start runs inside one trap: the first step that fails skips the rest, and the caller
// sees only false, with "Failed" in the debug output. The step messages written along the way
// narrow down where it stopped. The second argument is not used.
bool WirelessCnfgControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    os::Debugger::output(std::string(kPrefix) + "Start");
    const auto failure = com::trap([&] {
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        takeManagers();
        createSchemaCache();
        os::Debugger::output(std::string(kPrefix) + "Step 1");
        createTableServer();
        setUpBar();
        // The kernel tells a refused lock through LockDataSet, inside the request.
        connectHandlers();
        // Comes before the entry state is worked out, because mayEdit reads m_bDataSetIsLocked,
        // which a refusal sets during this call.
        lockDataSet();
        os::Debugger::output(std::string(kPrefix) + "Step 2 --> m_bDataSetIsLocked  -->" + com::CStr(m_bDataSetIsLocked));
        os::Debugger::output(std::string(kPrefix) + "Step 3 --> m_objFunctionManager.userLevel   -->" +
                  std::to_string(userLevel()));
        // Nothing is entered while the opening read runs: its end shows the device's values, which
        // would replace what was typed. The read's end enables the entry again where allowed.
        DisableEntry();
        // A read-only page still reads the join status.
        if (!mayEdit())
            CmdReadJoinStatus->setEnabled(true);
        localize();
        // Text and busy state are set before the reads are sent. When there is nothing to send,
        // sendReads ends the wait within the call, and a busy state set afterwards would have no
        // completion left to clear it.
        buttonBar()->StatusText(text(kWirelessCnfgControlReadingText));
        buttonBar()->Busy(true);
        ReadWirelessData();
        PicHARTWirelessLogo->Move(PicHARTWirelessLogo->left(), PicHARTWirelessLogo->top(), 2610, 525);
        // Brings the logo to the front, after the button bar was put there by setUpBar; the logo
        // is placed at the height of the bar and would otherwise be covered by it.
        PicHARTWirelessLogo->ZOrder(0);
        // The logo names a wireless device; an older or wired one is no such device.
        PicHARTWirelessLogo->setVisible(
            m_objParameterManager->ParameterListManager()->GetInstanceofHARTVersion()->GetVersion() ==
            PandevDtm::HART7Wireless);
        controlOpened();
    });
    if (failure) {
        os::Debugger::output(std::string(kPrefix) + "Failed");
        return false;
    }
    os::Debugger::output(std::string(kPrefix) + "End");
    return true;
}

void WirelessCnfgControl::setUpBar() {
    setUpButtonBar(true, true, true, false, true);
    buttonBar()->ZOrder(0);
}

// Takes the page down in a fixed order: help, buttons and locks are dealt with first, and the
// references are dropped last. The steps share one trap, so one that fails skips those after it
// and the result is false.
bool WirelessCnfgControl::PrepareToRelease() {
    os::Debugger::output("Wireless Config Control  --> IDtmActiveXControl_PrepareToRelease --> Start");
    const auto failure = com::trap([&] {
        beginRelease();
        closeHelp();
        controlReleased();
        releaseButtons();
        giveBackLocks();
        dropReferences();
    });
    if (failure)
        return false;
    os::Debugger::output("Wireless Config Control --> IDtmActiveXControl_PrepareToRelease --> End");
    return true;
}

// --- reads ---

std::string WirelessCnfgControl::readFrame(int16_t command, PandevCommand::Fdt_entryPoint entryPoint) {
    // Each frame carries kWirelessId, the number by which the completion handlers recognise this
    // page's own requests. An empty result means that the device type has no definition for the
    // command, which sendReads uses as its test.
    return m_objParameterManager->CommandGenerator()->GenericCommandFrameDocument(command, "0", entryPoint, false, 0,
                                                                                  false, true, kWirelessId);
}

// A command the device type's definitions lack is sent nowhere: the others are sent as one
// sequence (its ends marked), and with none to send the wait ends at once, since no completion
// would ever end it.
void WirelessCnfgControl::sendReads(const std::vector<int16_t>& commands) {
    // A new read starts with an empty list, so device messages from the previous one are not shown
    // again with its own.
    m_toldStatus.clear();
    std::vector<int16_t> defined;
    // This pass only asks whether a frame exists; the frame built here is thrown away. The entry
    // point to send depends on how many commands remain and where each stands, and that is known
    // only after the filtering.
    for (const int16_t command : commands)
        if (!readFrame(command, PandevCommand::fdt_only).empty())
            defined.push_back(command);
    if (defined.empty()) {
        endWait();
        return;
    }
    // The marks follow the filtered list, not the requested one. Five defined commands go out as
    // first, three times intermediate, last; two go out as first and last; a single one is marked
    // only. If the first requested command is undefined, the next defined one takes the first
    // mark, so the sequence still has a proper start.
    for (size_t i = 0; i < defined.size(); ++i) {
        const auto entryPoint = defined.size() == 1 ? PandevCommand::fdt_only
                                : i == 0            ? PandevCommand::fdt_first
                                : i + 1 == defined.size() ? PandevCommand::fdt_last
                                                          : PandevCommand::fdt_intermediate;
        m_objParameterManager->SendGenericCommand(readFrame(defined[i], entryPoint), PandevDtm::EmptyVariablesDocument(),
                                                  "");
    }
}

// The full set of reads, used when the page opens. The button later reads the join status alone,
// and the other fields are then redrawn from the values already stored.
void WirelessCnfgControl::ReadWirelessData() {
    sendReads({kReadJoinStatus, kReadJoinMode, kReadNetworkId, kReadBatteryLife, kReadDeviceHealth});
}

// Ends in the same handlers as the opening read. DisableEntry also switches off this button, so a
// second click cannot start another read while this one runs.
void WirelessCnfgControl::CmdReadJoinStatus_Click() {
    DisableEntry();
    buttonBar()->StatusText(text(kWirelessCnfgControlReadingText));
    buttonBar()->Busy(true);
    sendReads({kReadJoinStatus});
}

// --- what the parameter manager reports ---

void WirelessCnfgControl::m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result) {
    // The event also arrives for requests of others. Those skip this block, so they neither end
    // the page's wait nor redraw its fields.
    if (commandId == kWirelessId) {
        // A warning the device gave is part of the end.
        const std::string warnings = m_objParameterManager->ActionWarnings(kWirelessId);
        // Warnings are appended to the success text after a full stop; without any, the line reads
        // just "Ok".
        if (result)
            buttonBar()->StatusText(warnings.empty() ? std::string(kWirelessCnfgControlOk)
                                                     : std::string(kWirelessCnfgControlOk) + "." + warnings);
        else
            tellFailure();
        // Fetches the flag and clears it in one step. It has to come after tellFailure, which
        // still needs it to choose between the texts for a read and a write, while the old value
        // decides below whether the fields may be overwritten.
        const bool writing = std::exchange(m_bWriting, false);
        buttonBar()->Busy(false);
        enableEntryWhenAdmitted();
        // What the reads brought shows, even after one failed (its values as never read); a
        // failed write keeps what the user typed.
        if (result || !writing)
            ShowWirelessData();
    }
    // Runs after the display, so it follows any refilling of the network ID box.
    checkNetworkId();
    // Set apart from the entry controls because enableEntryWhenAdmitted does nothing on a
    // read-only or locked page, where the join status can still be read.
    CmdReadJoinStatus->setEnabled(true);
}

// Handles the end of a sequence as a failure, whatever the flag says, and does not redraw the
// fields. The text is chosen before m_bWriting is cleared, because tellFailure depends on it.
void WirelessCnfgControl::m_objParameterManager_SequenceFinished(int32_t& action, bool&) {
    if (action != kWirelessId)
        return;
    tellFailure();
    m_bWriting = false;
    endWait();
}

// A write says what it did not write, from the core's account of it; a read, or a write without
// an account, keeps the core's own last word, and replaces only the busy text, which would
// otherwise stand with nothing running.
void WirelessCnfgControl::tellFailure() {
    // Works in steps from the most to the least specific message. An account of the ended write
    // wins. Otherwise the line is touched only if it still holds the reading text: when the device
    // or the core has already reported a reason there, that reason stays. Must be called while
    // m_bWriting still has its value.
    const std::string busyText = text(kWirelessCnfgControlReadingText);
    if (m_bWriting) {
        const std::string written =
            WriteEndText(m_objParameterManager->EndedWrite(kWirelessId), text(kWirelessCnfgControlNotWrittenText));
        if (!written.empty()) {
            buttonBar()->StatusText(written);
            return;
        }
    }
    if (buttonBar()->statusText() == busyText)
        buttonBar()->StatusText(text(m_bWriting ? kWirelessCnfgControlNotWrittenText : kWirelessCnfgControlNotReadText));
}

// A read or write whose completion never comes (a refused connect, the device going offline)
// ends here.
void WirelessCnfgControl::m_objParameterManager_GoingOnline(bool& online) {
    if (online)
        return;
    // The bar's busy state tells whether a request was running. It is asked before endWait clears
    // it, and with nothing running no failure is reported, so going offline while idle leaves the
    // status line as it was.
    if (buttonBar()->busy()) {
        tellFailure();
        m_bWriting = false;
    }
    endWait();
}

// The common end of a wait without new values: it releases the controls but leaves the status text
// and the fields alone. The read button is enabled for every user, the entry controls only when
// mayEdit allows it.
void WirelessCnfgControl::endWait() {
    buttonBar()->Busy(false);
    enableEntryWhenAdmitted();
    CmdReadJoinStatus->setEnabled(true);
}

// Replaces the status line with the core's message as it comes. Such a message is also what keeps
// tellFailure from putting its general text there.
void WirelessCnfgControl::m_objParameterManager_InformationAvailable(std::string& info) {
    buttonBar()->StatusText(info);
}

void WirelessCnfgControl::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    if (info.empty())
        return;
    // Command "48" with info "busy" gives " Command: 48 busy"; without a command the line is just
    // "busy". The line break is part of the stored line, so the lines can simply be joined later.
    const std::string line = command.empty() ? info + "\r\n" : " Command: " + command + " " + info + "\r\n";
    // Outside a read or write of the page's, the device's last word stands alone.
    if (!buttonBar()->busy())
        m_toldStatus.clear();
    // A command's later word is its more specific one; a word of no command is told once.
    const auto same = std::find_if(m_toldStatus.begin(), m_toldStatus.end(), [&](const auto& told) {
        return command.empty() ? told.second == line : told.first == command;
    });
    if (same == m_toldStatus.end())
        m_toldStatus.emplace_back(command, line);
    else
        same->second = line;
    // The status line is rebuilt from the whole list each time, since a replaced line may stand
    // anywhere in it.
    std::string text;
    for (const auto& told : m_toldStatus)
        text += told.second;
    com::trap([&] { buttonBar()->StatusText(text); });
}

// Comes when another user holds the data set, also as the answer to a refused request of this
// page. The flag is what mayEdit checks, so a read that ends later does not open the entry again.
void WirelessCnfgControl::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    os::Debugger::output("Wireless Config Control Lock Received");
    m_bDataSetIsLocked = true;
    buttonBar()->StatusText(text(kLockedByText) + userName);
    DisableEntry();
}

void WirelessCnfgControl::m_objPlinthDtm_UnlockDataSet(const std::string&) {
    os::Debugger::output("Wireless Config Control Unlock Received");
    // The lock is requested before the entry is opened. If the request is refused, LockDataSet
    // arrives during this call and sets the flag, and the check in the next line then keeps the
    // entry closed.
    lockDataSet();
    enableEntryWhenAdmitted();
}

void WirelessCnfgControl::ButtonControl_Cancel() { closeRequest(); }

void WirelessCnfgControl::ButtonControl_Help() {
    // An error while opening the help stays here and does not reach the button's event.
    com::trap([&] { showHelp(kHelpContextId); });
}

// --- entry state ---

bool WirelessCnfgControl::mayEdit() const {
    // Two conditions must both hold: the data set is not locked by someone else, and the user is
    // at maintenance or planning engineer level. Any other level can only look and read the join
    // status.
    const long level = userLevel();
    return !m_bDataSetIsLocked && (level == PandevDtm::FunctionManagerUserLevel::maintenance ||
                                   level == PandevDtm::FunctionManagerUserLevel::planningEngineer);
}

// Only ever opens the entry and never closes it: when mayEdit refuses, the controls stay as they
// are. Code that needs them closed calls DisableEntry.
void WirelessCnfgControl::enableEntryWhenAdmitted() {
    if (mayEdit())
        EnableEntry();
}

// In the order of the key's sections from left to right. The array is made anew on each call but
// holds the page's own boxes, so changes through it reach the controls.
std::array<std::shared_ptr<ui::TextBox>, WirelessCnfgControl::kKeyBoxes> WirelessCnfgControl::keyBoxes() const {
    return {txtJoinKey1, txtJoinKey2, txtJoinKey3, txtJoinKey4};
}

// Closes the read button together with the entry controls, so a caller that wants to leave reading
// possible must enable it again afterwards, as Init does for a read-only page. Cancel and Help are
// not touched.
void WirelessCnfgControl::DisableEntry() {
    buttonBar()->DisableApply();
    buttonBar()->DisableOK();
    CmdReadJoinStatus->setEnabled(false);
    txtNetworkId->setEnabled(false);
    for (const auto& box : keyBoxes())
        box->setEnabled(false);
    for (const auto& box : {txtHours, txtMinutes, txtSeconds})
        box->setEnabled(false);
    for (const auto& option : {optDontAttemptJoin, optJoinnow, optAttempttoJoin})
        option->setEnabled(false);
}

// The counterpart of DisableEntry, with the same controls; one added to either list belongs in
// both, or it stays open during a read or closed after it. It checks no rights itself, so it is
// reached through enableEntryWhenAdmitted.
void WirelessCnfgControl::EnableEntry() {
    buttonBar()->EnableApply();
    buttonBar()->EnableOK();
    CmdReadJoinStatus->setEnabled(true);
    txtNetworkId->setEnabled(true);
    for (const auto& box : keyBoxes())
        box->setEnabled(true);
    for (const auto& box : {txtHours, txtMinutes, txtSeconds})
        box->setEnabled(true);
    for (const auto& option : {optDontAttemptJoin, optJoinnow, optAttempttoJoin})
        option->setEnabled(true);
}

// --- display ---

// Each field on its own, through the one way of showing a value: a value never read or entered
// (a command the device refused) shows "-/-", and a value that does not convert shows "-/-" while
// the others still fill.
void WirelessCnfgControl::ShowWirelessData() {
    const auto value = [this](const char* name) { return m_objParameterManager->GetParameterValue(name); };
    const auto show = [&](ui::Label& label, const char* name, const PandevDtm::ValueFormat& format = {}) {
        // The caption starts as the text for no value and is replaced only if the conversion
        // succeeds. An error therefore leaves "-/-" in place of the label's previous content.
        std::string caption = kNoValue;
        com::trap([&] { caption = value(name).text(format); });
        label.setCaption(caption);
    };
    // Makes the formatter for a coded value, which looks its number up in the code table of the
    // named parameter. The name is kept as a pointer, so it must outlive the formatter; the string
    // literals passed here do.
    const auto codeText = [&](const char* name) {
        return [this, name](const com::Variant& code) { return codeTableText(name, code); };
    };
    std::string networkId = kNoValue;
    com::trap([&] { networkId = value("NETWORK_ID").text(); });
    txtNetworkId->setText(networkId);
    showJoinMode();
    showShedTime();
    show(*lblWirelessMode, "WIRELESS_MODE", codeText("WIRELESS_MODE"));
    show(*lblJoinStatus, "JOIN_STATUS");
    // The join status is used twice: as a value in its label and, bit by bit, for the stage
    // images. Only a value that exists is passed on to the images.
    if (const auto bits = value("JOIN_STATUS"); bits.hasValue())
        ShowJoinFlow(bits.held());
    show(*lblNoofNeighbors, "NO_OF_AVAIL_NEIGHBORS");
    show(*lblNoofAdvPackets, "NO_OF_ADV_PACKETS_RECEIVED");
    show(*lblNoofJoinAttempts, "NO_OF_JOIN_ATTEMPTS");
    showTimer(*lblJoinRetryTimer, "JOIN_RETRY_TIMER");
    showTimer(*lblNetworkSearchtimer, "NETWORK_SEARCH_TIMER");
    // The unit is part of the formatted value, so 30 shows as "30 days" while a missing value
    // shows without a unit.
    show(*lblBatterylife, "BATTERY_LIFE", [](const com::Variant& days) { return com::CStr(days) + " days"; });
    show(*lblNoofPacketsGen, "NO_OF_PACKETS_GENERATED");
    show(*lblNoofPacketsTer, "NO_OF_PACKETS_TERMINATED");
    show(*lblNoofMACMIC, "NO_OF_MAC_MIC_FAILURES");
    show(*lblNoofNetworkMIC, "NO_OF_NETWORK_MIC");
    show(*lblPowerStatus, "POWER_STATUS", codeText("POWER_STATUS"));
}

// A mode that is no number selects nothing; a mode never read or entered neither. A mode the page
// has no option for (3, 255) selects nothing either and is shown as its number beside the
// caption: shown as an option, it would be written as that option's mode.
void WirelessCnfgControl::showJoinMode() {
    // All options are cleared first, because the routine may return below without choosing one and
    // the previous mode would otherwise remain selected.
    for (const auto& option : {optDontAttemptJoin, optJoinnow, optAttempttoJoin})
        option->setValue(false);
    const auto mode = m_objParameterManager->GetParameterValue("JOIN_MODE").code();
    // This label has no member in the page, since the form table makes it with plain. It is found
    // by name, so renaming it there must be followed here.
    const auto caption = std::dynamic_pointer_cast<ui::Label>(Controls().Item("lblJoinMode"));
    const bool hasOption = mode && *mode >= 0 && *mode <= 2;
    // The caption is rewritten on each call, which also removes a number left by an earlier mode.
    // Mode 3 adds " 3" and selects nothing; mode 1 leaves the plain caption and selects
    // optJoinnow; with no mode there is neither number nor selection.
    caption->setCaption(text(kJoinModeCaption) + (mode && !hasOption ? " " + std::to_string(*mode) : std::string()));
    if (!hasOption)
        return;
    if (*mode == 0)
        optDontAttemptJoin->setValue(true);
    else if (*mode == 1)
        optJoinnow->setValue(true);
    else
        optAttempttoJoin->setValue(true);
}

// The shed time in three boxes; a time never read or one that is no time shows "-/-" in each.
void WirelessCnfgControl::showShedTime() {
    // held is read only after hasValue has confirmed a value. No value and a value that is no time
    // end in the same empty optional, so one branch serves both.
    const auto shed = m_objParameterManager->GetParameterValue("JOIN_SHED_TIME");
    const auto time = shed.hasValue() ? timeOf(shed.held()) : std::nullopt;
    if (!time) {
        for (const auto& box : {txtHours, txtMinutes, txtSeconds})
            box->setText(kNoValue);
        return;
    }
    // A time of 1 hour, 5 minutes and 9 seconds fills the boxes with "01", "05" and "09". The cast
    // drops any fraction of a second instead of rounding it.
    const com::DateParts parts = time->parts();
    txtHours->setText(twoDigits(parts.hour));
    txtMinutes->setText(twoDigits(parts.minute));
    txtSeconds->setText(twoDigits(static_cast<int>(parts.second)));
}

void WirelessCnfgControl::showTimer(ui::Label& label, const std::string& name) {
    const auto timer = m_objParameterManager->GetParameterValue(name);
    // The formatter deals with a held value that is no time; the missing value is left to text()
    // itself, as for the other fields.
    label.setCaption(timer.text([](const com::Variant& held) {
        const auto time = timeOf(held);
        if (!time)
            return std::string(kNoValue);
        const com::DateParts parts = time->parts();
        if (parts.hour == 0)
            return "0:" + std::to_string(parts.minute) + ":" + std::to_string(static_cast<int>(parts.second));
        return com::formatDate(*time, "HH:mm:ss");
    }));
}

// Falls back to the plain value when there is nothing to look up in: the parameter is unknown, it
// has no table code, or no table server exists. The field then shows the number instead of a name.
std::string WirelessCnfgControl::codeTableText(const std::string& name, const com::Variant& value) {
    const auto parameter = m_objParameterManager->ParameterListManager()->GetParameterByName(name);
    if (!parameter || parameter->tableCode() == 0 || !m_objTableServer)
        return com::CStr(value);
    return PandevDtm::CodeTableText(*m_objTableServer, parameter->tableCode(), value);
}

// A value that is no number ends the routine: the images not yet handled keep their state.
void WirelessCnfgControl::ShowJoinFlow(const com::Variant& value) {
    com::trap([&] {
        // Converted before the loop, so a value that is no number stops the routine before any
        // image has changed.
        const int32_t bits = com::CLng(value);
        for (int stage = 0; stage < kJoinStages; ++stage) {
            // Each stage has its own bit. A status of 5 is binary 101, so it shows images 0 and 2
            // and hides the rest. Images of cleared bits are hidden explicitly, which lets the
            // flow go back as well as forward.
            const int32_t mask = 1 << stage;
            m_stageImages[static_cast<size_t>(stage)]->setVisible((bits & mask) == mask);
        }
    });
}

// --- layout ---

void WirelessCnfgControl::UserControl_Resize() {
    com::trap([&] {
        const float w = width();
        // The left frames get 300 more than half and the right ones 300 less. At a width of 13830
        // half is 6715, so the left frames are 7015 wide and the right ones 6415; with the left
        // edge at 60 and a gap of 100, the right ones start at 7175 and end at 13590.
        const float half = (w - 100 - 300) / 2;
        // The bar is sized first because the logo's position in the next line is taken from the
        // bar's top.
        buttonBar()->SetSize(height(), w);
        PicHARTWirelessLogo->setTop(buttonBar()->top() + 100);
        // The left frames must have their new widths before the right ones are moved, since those
        // take their left edge from them. The lower limit of 0 keeps a very narrow page from
        // asking for negative widths: at 900, half is 250 and the right frames would otherwise get
        // -50.
        for (const auto& frame : {Frame4, Frame3, Frame1})
            frame->setWidth(std::max(0.0f, half + 300));
        frmFlowofJoin->Move(Frame4->left() + Frame4->width() + 100, frmFlowofJoin->top(), std::max(0.0f, half - 300),
                            frmFlowofJoin->height());
        frmJoinStatus->Move(Frame1->left() + Frame1->width() + 100, frmJoinStatus->top(), std::max(0.0f, half - 300),
                            frmJoinStatus->height());
        // The outer frame contains the others and follows the page's width with a margin of 100;
        // at 13830 it is 13730 wide and so still encloses the right frames.
        frmWirelessCnfg->setWidth(std::max(0.0f, w - 100));
    });
}

} // namespace PandevControls
