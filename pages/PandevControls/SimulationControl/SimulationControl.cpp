/*
 * Runs the page that fixes a device's loop current at a chosen value, trims that current near both
 * ends of its range and returns the loop to normal operation. create() builds the controls; Init
 * then takes the DTM and its managers, connects the handlers, asks for the data set lock and fills
 * the fields through GetLatestValues, which later events call again. Current field, percent field
 * and gauge follow one another through two conversions. m_bConstant is the mode the form shows,
 * while fixedFlag is what the device reported. PrepareToRelease settles a current still fixed
 * before the handlers and locks go.
 */
#include "PandevControls/SimulationControl/SimulationControl.h"

#include "PandevControls/common/FormLayout.h"
#include "common/ValueTexts.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Trace.h"
#include "core/parameters/ParameterManager.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/UserMessage.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"

#include <algorithm>
#include <utility>

namespace PandevControls {

namespace {

constexpr int16_t kSimulationControlBusyText = 1615;
constexpr int16_t kReleaseQuestionText = 1508;
constexpr int16_t kReleaseTitleText = 1507;
constexpr long kSimulationControlYesNo = 4;
constexpr const char* kSimulationControlNoValueText = "-/-";
// Keeps at least one digit before the point and exactly two after it, so 4 is shown as 4.00.
constexpr const char* kTwoDecimals = "##0.00";
// The bar spans 0 to 24 mA; the gauge takes per mille of the bar.
constexpr double kSimulationControlFullScaleCurrent = 24;
// The bar is drawn at half height in constant mode, when the slider is shown with it.
constexpr float kBarHeightNormal = 0.3f;
constexpr float kBarHeightConstant = 0.15f;

// Character codes as KeyPress delivers them. Plus, comma, minus and point are the consecutive
// codes 43 to 46, which IsNumberKey relies on when it tests them as one range.
constexpr int16_t kComma = 44;
constexpr int16_t kPoint = 46;
constexpr int16_t kSimulationControlEnter = 13;
constexpr int16_t kPlus = 43;
constexpr int16_t kMinus = 45;

// Signs and comma pass here along with digits and point. The callers turn a comma into a point
// beforehand, and the calibration fields refuse the signs afterwards.
bool IsNumberKey(int16_t key) { return (key >= '0' && key <= '9') || (key >= kPlus && key <= kPoint); }
// Control codes that the key filters let through beside the number keys. Enter (13) is not among
// them, so the filters swallow it after it has moved the focus.
bool IsEditKey(int16_t key) { return key == 8 || key == 3 || key == 22 || key == 24; }

// A field's number as the user means it ("7,5" is none, nor is "NaN"); only then do its rules run.
bool holdsNumber(const std::shared_ptr<ui::TextBox>& box) { return controls::TypedNumber(box->text()).has_value(); }
// Text that is no number reads as 0, which is also a valid current. Callers therefore ask
// holdsNumber first, or have just written a number into the box themselves.
double numberIn(const std::shared_ptr<ui::TextBox>& box) { return controls::TypedNumber(box->text()).value_or(0); }

// Rounds by way of the display format, so a computed value equals what a field with two decimals
// would show: 7.456 becomes 7.46.
double roundedTwoDecimals(double value) { return com::Val(com::Format(value, kTwoDecimals)); }
std::string shortest(float value) { return com::singleToString(value); }

// False as well when the box no longer belongs to a page, so that showNumber then simply rewrites
// the text.
bool typedInto(const ui::TextBox& box) {
    const auto page = box.page();
    return page && page->root().focusedControl().get() == &box;
}

// The other PV field follows a change. The field the user is typing in keeps its text ("012.5",
// "4.") and so its caret when it already holds the number: rewritten, a text typed key by key
// would lose its leading zero and take the next key at the caret's new place.
void showNumber(ui::TextBox& box, float value) {
    // The typed number is narrowed to float before the comparison because value is a float: a
    // typed 7.46 held as a double would otherwise differ from the float 7.46 and the text would be
    // rewritten. An empty or unreadable text never matches and is replaced.
    const auto typed = controls::TypedNumber(box.text());
    if (typedInto(box) && typed && static_cast<float>(*typed) == value)
        return;
    box.setText(shortest(value));
}


} // namespace

// The 24 mA of the bar cover 150 percent, and 4 mA is the zero point: 4 * 150 / 24 - 25 gives 0,
// 20 mA gives 100, and the ends 0 and 24 mA give -25 and 125.
float SimulationControl::CurrentToPercent(double current) {
    return static_cast<float>(roundedTwoDecimals(current * 150 / 24 - 25));
}

// Inverse of CurrentToPercent, rounded to two decimals as well: (50 + 25) * 24 / 150 gives 12 mA.
// Because both directions round, a value sent there and back may differ slightly from the one
// typed.
float SimulationControl::PercentToCurrent(double percent) {
    return static_cast<float>(roundedTwoDecimals((percent + 25) * 24 / 150));
}

std::shared_ptr<SimulationControl> SimulationControl::create() {
    auto page = std::make_shared<SimulationControl>();
    page->build();
    return page;
}

// Lays out the controls once per page, before any DTM is known. The order matters: a container has
// to exist before the controls placed in it.
void SimulationControl::build() {
    using L = ui::Label;
    using P = SimulationControl;
    // The layout tables are static and shared by all pages of this class. They hold member
    // pointers rather than controls, and build(*this) applies them to one page.
    static const FormLayout<SimulationControl> kForm = {
        row(&P::Frame1, "Frame1", {0, 0, 8172, 3735}),
        row(&P::frmOutput, "frmOutput", {120, 60, 7995, 1515}, {.tag = "1501", .caption = "Fixed Output Current", .container = "Frame1"}),
        row(&P::txtPVPercent, "txtPVPercent", {240, 360, 975, 330}, {.caption = "0", .toolTipText = "1510", .container = "frmOutput"}),
        plain<L, P>("lblPercent", {1260, 400, 300, 255}, {.caption = "%", .container = "frmOutput"}),
        row(&P::txtPVCurrent, "txtPVCurrent", {240, 840, 975, 330}, {.caption = "0", .toolTipText = "1509", .container = "frmOutput"}),
        plain<L, P>("lblCurrent", {1260, 880, 400, 255}, {.caption = "mA", .container = "frmOutput"}),
        row(&P::Text1, "Text1", {1740, 240, 6105, 1155}, {.container = "frmOutput"}),
        row(&P::gaugepv, "gaugepv", {1890, 480, 5805, 615}, {.toolTipText = "1520", .container = "frmOutput"}),
        row(&P::frmMode, "frmMode", {120, 1620, 7995, 735}, {.tag = "1502", .caption = "Mode", .container = "Frame1"}),
    };
    // Kept as a second table so that the option buttons can be added between the two, after
    // frmMode from the first table exists.
    static const FormLayout<SimulationControl> kCalibration = {
        row(&P::frmCali, "frmCali", {120, 2400, 7995, 1215}, {.tag = "1500", .caption = "Calibration", .container = "Frame1"}),
        row(&P::txtCali45, "txtCali45", {240, 300, 975, 330}, {.toolTipText = "1518", .container = "frmCali"}),
        plain<L, P>("lblCali45", {1260, 340, 400, 255}, {.caption = "mA", .container = "frmCali"}),
        row(&P::Command45, "Command45", {1740, 270, 1335, 375}, {.tag = "1512", .caption = "Command45", .toolTipText = "1513", .container = "frmCali"}),
        row(&P::txtCali46, "txtCali46", {240, 750, 975, 330}, {.toolTipText = "1519", .container = "frmCali"}),
        plain<L, P>("lblCali46", {1260, 790, 400, 255}, {.caption = "mA", .container = "frmCali"}),
        row(&P::Command46, "Command46", {1740, 720, 1335, 375}, {.tag = "1514", .caption = "Command46", .toolTipText = "1515", .container = "frmCali"}),
        row(&P::Info, "Info", {3300, 180, 4565, 945}, {.tag = "1517", .container = "frmCali"}),
    };
    Move(0, 0, 9120, 7560);
    kForm.build(*this);
    // The two modes are one-element control arrays on the form, which the rows do not declare.
    optConstant = add<ui::OptionButton>("optConstant", frmMode, 0);
    optConstant->Move(240, 300, 3000, 300);
    optConstant->setCaption("Constant Current");
    optConstant->setTag("1503");
    optConstant->setToolTipText("1521");
    optNormal = add<ui::OptionButton>("optNormal", frmMode, 0);
    optNormal->Move(3600, 300, 3000, 300);
    optNormal->setCaption("Normal Operation");
    optNormal->setTag("1504");
    optNormal->setToolTipText("1521");
    kCalibration.build(*this);
    // Starts the fields in the same colour that setFieldLocked gives a locked field, so they look
    // read-only from the beginning.
    for (const auto& box : {txtPVPercent, txtPVCurrent, txtCali45, txtCali46, Text1}) {
        box->setAlignment(1);
        box->setBackColor(ui::kColorButtonFace);
    }
    Text1->setEnabled(false);
    Text1->setLocked(true);
    addButtonBar();
    buttonBar()->Move(120, 6360, 8535, 1095);
    // Stays hidden until Init has set up the buttons and shows the bar near its end.
    buttonBar()->setVisible(false);
}

// Needs the DTM, the parameter manager and the button bar, so Init calls it after takeManagers. A
// page event without a connection here never reaches its handler.
void SimulationControl::connectHandlers() {
    auto& parameters = *m_objParameterManager;
    connectHandler(buttonBar()->Apply, &SimulationControl::ButtonControl_Apply);
    connectHandler(buttonBar()->OK, &SimulationControl::ButtonControl_OK);
    connectHandler(buttonBar()->Cancel, &SimulationControl::ButtonControl_Cancel);
    connectHandler(buttonBar()->Help, &SimulationControl::ButtonControl_Help);
    connectHandler(Command45->Click, &SimulationControl::Command45_Click);
    connectHandler(Command46->Click, &SimulationControl::Command46_Click);
    connectHandler(optConstant->Click, &SimulationControl::optConstant_Click);
    connectHandler(optNormal->Click, &SimulationControl::optNormal_Click);
    connectHandler(txtPVCurrent->Change, &SimulationControl::txtPVCurrent_Change);
    connectHandler(txtPVPercent->Change, &SimulationControl::txtPVPercent_Change);
    connectHandler(txtCali45->Change, &SimulationControl::txtCali45_Change);
    connectHandler(txtCali46->Change, &SimulationControl::txtCali46_Change);
    connectHandler(txtPVCurrent->KeyPress, &SimulationControl::txtPVCurrent_KeyPress);
    connectHandler(txtPVPercent->KeyPress, &SimulationControl::txtPVPercent_KeyPress);
    connectHandler(txtCali45->KeyPress, &SimulationControl::txtCali45_KeyPress);
    connectHandler(txtCali46->KeyPress, &SimulationControl::txtCali46_KeyPress);
    // Both output fields share one handler, since leaving either of them opens the calibration
    // fields.
    connectHandler(txtPVCurrent->LostFocus, &SimulationControl::txtPV_LostFocus);
    connectHandler(txtPVPercent->LostFocus, &SimulationControl::txtPV_LostFocus);
    connectHandler(txtCali45->LostFocus, &SimulationControl::txtCali45_LostFocus);
    connectHandler(txtCali46->LostFocus, &SimulationControl::txtCali46_LostFocus);
    // Dragging and the final change go through the same handler, so the fields follow the slider
    // while it moves.
    connectHandler(gaugepv->SliderChange, &SimulationControl::gaugepv_Slider);
    connectHandler(gaugepv->SliderScroll, &SimulationControl::gaugepv_Slider);
    connectHandler(m_objPlinthDtm->ParameterChanged, &SimulationControl::m_objPlinthDtm_ParameterChanged);
    connectLockHandlers();
    connectHandler(parameters.DeviceStatus, &SimulationControl::m_objParameterManager_DeviceStatus);
    connectHandler(parameters.InformationAvailable, &SimulationControl::m_objParameterManager_InformationAvailable);
    connectHandler(parameters.GoingOnline, &SimulationControl::m_objParameterManager_GoingOnline);
    connectHandler(parameters.RestoreData, &SimulationControl::m_objParameterManager_RestoreData);
    connectHandler(parameters.SequenceFinished, &SimulationControl::m_objParameterManager_SequenceFinished);
    connectHandler(Resize, &SimulationControl::UserControl_Resize);
}

// Any error inside ends the start-up at that point, is written to the debugger and makes Init
// return false; the steps already taken are not undone here.
bool SimulationControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        beginInit();
        // Resets the state of commands, trims and pending values, so that nothing from an earlier
        // run of the page counts as still under way.
        m_bBusy = false;
        m_bTrimZeroPending = m_bTrimGainPending = m_bFixedForTrim = false;
        m_bCloseOnAnswer = m_bOutcomeHeld = false;
        m_loopCommands.clear();
        m_sPendingValues.reset();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        createSchemaCache();
        takeManagers();
        // Connected before the lock is requested and before SendCommand_2, so that events raised
        // by either find their handlers in place.
        connectHandlers();
        lockDataSet();
        setUpButtonBar(true, true, true, false, false);
        buttonBar()->setVisible(false);
        localize();
        // Everything starts locked. GetLatestValues, called next, then opens the percent field if
        // the loop current is already fixed.
        LockFields();
        GetLatestValues("");
        setUpGauge();
        // Operators and observers may look at the page but not change the mode or send values.
        if (!mayDriveCurrent()) {
            optConstant->setEnabled(false);
            optNormal->setEnabled(false);
            buttonBar()->DisableOK();
            buttonBar()->DisableApply();
        }
        // With the data set held elsewhere the fields are disabled too, which also makes the
        // slider handler ignore the gauge.
        if (dataSetIsLocked()) {
            buttonBar()->DisableOK();
            buttonBar()->DisableApply();
            setTextBoxesEnabled(false);
        } else {
            setStatus(text(kSimulationControlBusyText));
            setTextBoxesEnabled(true);
        }
        SendCommand_2();
        controlOpened();
        buttonBar()->setVisible(true);
        // Checked last so that nothing above turns these controls on again. Only the constant
        // option is switched off here; normal operation stays as it was.
        if (m_objParameterManager->IsSILMode()) {
            optConstant->setEnabled(false);
            buttonBar()->DisableOK();
            buttonBar()->DisableApply();
        }
    });
    if (failure)
        os::Debugger::output("SimulationControl --> IDtmActiveXControl_Init --> Error " + failure->description());
    return !failure;
}

// Zone bounds are per mille of 24 mA, so 170 and 830 lie at 4.08 and 19.92 mA. The scale end is
// set in mA, while showGauge passes the bar and slider values in per mille.
void SimulationControl::setUpGauge() {
    const float bounds[][2] = {{0, 170}, {170, 830}, {830, 1000}};
    const int32_t colors[] = {255, 65280, 255};
    gaugepv->setZones(3);
    for (uint8_t zone = 0; zone < 3; ++zone) {
        gaugepv->setZoneBegin(zone, bounds[zone][0]);
        gaugepv->setZoneEnd(zone, bounds[zone][1]);
        gaugepv->setZoneColor(zone, colors[zone]);
    }
    gaugepv->setScaleDivisionMinor(4);
    // The major division first: the scale's end keeps to whole divisions.
    gaugepv->setScaleDivisionMajor(4);
    gaugepv->setScaleValueMax(24);
}

// Returns false when the question, the way back or the start of the release throws; the references
// and locks are then kept. On success the controls are disabled first and the references dropped
// last.
bool SimulationControl::PrepareToRelease() {
    const auto failure = com::trap([&] {
        // A fixed loop current is what the control system sees until someone notices: the user
        // decides here whether the device goes back to normal operation.
        // Not while the way back is already under way. Asked before the release begins, so that
        // the page's handlers still take the device's answer to the way back.
        const bool leaving = std::find(m_loopCommands.begin(), m_loopCommands.end(), LoopCommand::Leave) !=
                             m_loopCommands.end();
        // A Leave command still in the queue means the way back was already requested, so the user
        // is not asked a second time.
        if (fixedFlag() == 1 && !leaving) {
            os::Debugger::output("SimulationControl --> PrepareToRelease --> loop current fixed");
            // Once nobody can answer (the frame has ended), the loop goes back to normal operation:
            // a current left fixed unseen is the change the question is there to prevent.
            const long answer = m_objUserMessageService->Question(text(kReleaseQuestionText), text(kReleaseTitleText),
                                                                  kSimulationControlYesNo, plinth::UserMessage::kYes);
            // Left fixed unseen, the current would be taken for the process value by the
            // control system: the user is told.
            if (answer == plinth::UserMessage::kYes && !returnToNormalOperation())
                m_objUserMessageService->ShowWarning(m_sStatusText, text(kReleaseTitleText));
        }
        beginRelease();
        closeHelp();
    });
    // The error may have come before beginRelease above was reached, so the release is begun here
    // as well.
    if (failure) {
        beginRelease();
        os::Debugger::output("SimulationControl --> PrepareToRelease --> Error " + failure->description());
        return false;
    }
    disableControls();
    releaseButtons();
    // Trapped on its own, so that an error while reporting the release does not stop the locks
    // from being given back.
    com::trap([&] { controlReleased(); });
    giveBackLocks();
    dropReferences();
    return true;
}

// --- display ---

void SimulationControl::GetLatestValues(const std::string& marker) {
    os::Debugger::output("SimulationControl --> GetLatestValues(" + marker + ") --> Start");
    // A current never read, a NaN or an infinity is shown as its placeholder, and so is the
    // percent worked out of it.
    const auto current = m_objParameterManager->GetParameterValue("PV_CURR");
    const auto number = current.number();
    // A stored number is not enough: while m_bCurrentUnknown is set, the stored current no longer
    // describes the device, and the no-value text is shown instead.
    const bool valid = number && !m_bCurrentUnknown;
    if (valid) {
        txtPVCurrent->setText(com::Format(*number, kTwoDecimals));
        // Worked out from the field just written, not from the raw value, so both fields agree:
        // 12.004 mA is shown as 12.00 and gives 50 percent.
        txtPVPercent->setText(shortest(CurrentToPercent(numberIn(txtPVCurrent))));
        showGaugeFromCurrentField();
    } else {
        showNoCurrent(m_bCurrentUnknown ? kSimulationControlNoValueText : current.text());
    }
    // Whether the loop current is fixed is the device's word, from its answers, never the option
    // the page shows: an earlier try of a command may have reset the option meanwhile. At any
    // address: another master may have fixed the loop of a device the page may not drive.
    if (com::CLng(m_objParameterManager->GetParameterValue("POLL_ADDR").held()) != 0) {
        // Only takes the options away; giving them back is left to EnableEditing, which tests for
        // address 0 and the user level.
        optConstant->setEnabled(false);
        optNormal->setEnabled(false);
    }
    optConstant->setValue(fixedFlag() > 0);
    optNormal->setValue(!optConstant->value());
    // Kept equal to the option shown, because the click handlers return early when m_bConstant
    // already has their mode.
    m_bConstant = optConstant->value();
    showModeLook(m_bConstant);
    setFieldLocked(txtPVPercent, !m_bConstant);
    if (holdsNumber(txtPVPercent) && valid)
        showGaugeFromCurrentField();
    os::Debugger::output("SimulationControl --> GetLatestValues --> End");
}

// Both fields take the same placeholder, and bar and slider drop to 0 so that an old reading does
// not remain on the gauge.
void SimulationControl::showNoCurrent(const std::string& placeholder) {
    txtPVCurrent->setText(placeholder);
    txtPVPercent->setText(placeholder);
    showGauge(0);
}

// Turns mA into per mille of the bar, for example 12 * 1000 / 24 = 500, and moves bar and slider
// together.
void SimulationControl::showGauge(double current) {
    const auto perMille = static_cast<float>(current * 1000 / kSimulationControlFullScaleCurrent);
    gaugepv->setCurrentValue(perMille);
    gaugepv->setSliderValue(perMille);
}

// Text that is no number, or a current outside 0 to 24 mA, leaves the gauge where it was: typing
// 25 does not move it.
void SimulationControl::showGaugeFromCurrentField() {
    const double current = numberIn(txtPVCurrent);
    if (holdsNumber(txtPVCurrent) && current >= 0 && current <= kSimulationControlFullScaleCurrent)
        showGauge(current);
}

void SimulationControl::showModeLook(bool constant) {
    gaugepv->setBarHeight(constant ? kBarHeightConstant : kBarHeightNormal);
    gaugepv->setShowSlider(constant);
}

// While an outcome is held the line is dropped altogether, neither shown nor remembered, so later
// progress texts cannot cover a result the user should read.
void SimulationControl::setStatus(const std::string& line) {
    if (m_bOutcomeHeld)
        return;
    m_sStatusText = line;
    buttonBar()->StatusText(line);
}

// The hold is lifted first, since setStatus would otherwise discard the new line when an earlier
// outcome is still held.
void SimulationControl::holdOutcome(const std::string& line) {
    m_bOutcomeHeld = false;
    setStatus(line);
    m_bOutcomeHeld = true;
}

// The text stays on display; the next setStatus may replace it.
void SimulationControl::releaseOutcome() { m_bOutcomeHeld = false; }

// Appends to what is already said: after "A", telling "B" shows "A - B". An empty status or the
// busy text counts as nothing said and is replaced. A held outcome is extended through
// holdOutcome, because setStatus would ignore the addition.
void SimulationControl::tell(const std::string& line) {
    const bool said = !m_sStatusText.empty() && m_sStatusText != text(kSimulationControlBusyText);
    const std::string whole = said ? m_sStatusText + " - " + line : line;
    if (m_bOutcomeHeld)
        holdOutcome(whole);
    else
        setStatus(whole);
}

double SimulationControl::fixedFlag() {
    return com::CDbl(m_objParameterManager->GetParameterValue("ZEB_OUTPUT_CURRENT_FIXED").held());
}

// --- enabling ---

bool SimulationControl::mayDriveCurrent() {
    // Refuses the two named levels, so any other level is admitted.
    const long level = userLevel();
    return level != PandevDtm::FunctionManagerUserLevel::operator_ &&
           level != PandevDtm::FunctionManagerUserLevel::observer;
}

// Cancel comes back for everybody, the rest by user level and polling address. The SIL check has
// to stay last, because it takes back what the lines before it enabled.
void SimulationControl::EnableEditing() {
    buttonBar()->EnableCancel();
    if (mayDriveCurrent()) {
        buttonBar()->EnableOK();
        buttonBar()->EnableApply();
        if (com::CLng(m_objParameterManager->GetParameterValue("POLL_ADDR").held()) == 0) {
            optConstant->setEnabled(true);
            optNormal->setEnabled(true);
        }
    }
    if (m_objParameterManager->IsSILMode()) {
        optConstant->setEnabled(false);
        buttonBar()->DisableOK();
        buttonBar()->DisableApply();
    }
}

// Leaves Cancel alone, so the page can still be closed while another user holds the data set.
void SimulationControl::DisableEditing() {
    buttonBar()->DisableOK();
    buttonBar()->DisableApply();
    optConstant->setEnabled(false);
    optNormal->setEnabled(false);
}

// The fields also leave the tab order, and optConstant_Click puts them back. The two trim buttons
// stay disabled until their field changes.
void SimulationControl::LockFields() {
    for (const auto& box : {txtPVPercent, txtPVCurrent, txtCali45, txtCali46}) {
        setFieldLocked(box, true);
        box->setTabStop(false);
    }
    for (const auto& button : {Command45, Command46}) {
        button->setEnabled(false);
        button->setTabStop(false);
    }
}

// The background goes with the lock, so a field that takes input can be told from one that does
// not. Changing the lock elsewhere would let the two drift apart.
void SimulationControl::setFieldLocked(const std::shared_ptr<ui::TextBox>& box, bool locked) {
    box->setLocked(locked);
    box->setBackColor(locked ? ui::kColorButtonFace : ui::kColorWindowBackground);
}

// Enabled and locked are separate states: enabled follows the data set lock, locked follows the
// mode and the trim being entered.
void SimulationControl::setTextBoxesEnabled(bool enabled) {
    for (const auto& box : {txtPVPercent, txtPVCurrent, txtCali45, txtCali46})
        box->setEnabled(enabled);
}

// --- mode options ---

void SimulationControl::optConstant_Click() {
    // The page already shows this mode. Going on would unlock both calibration fields, even though
    // one may be locked because the other is being edited.
    if (m_bConstant)
        return;
    m_bConstant = true;
    showModeLook(true);
    for (const auto& box : {txtPVPercent, txtPVCurrent, txtCali45, txtCali46}) {
        setFieldLocked(box, false);
        box->setTabStop(true);
    }
    showGaugeFromCurrentField();
}

// Changes the form only; no command goes to the device from here. The typed numbers stay in the
// fields, now locked, and both trim buttons go off whatever their fields contain.
void SimulationControl::optNormal_Click() {
    if (!m_bConstant)
        return;
    m_bConstant = false;
    showModeLook(false);
    for (const auto& box : {txtPVPercent, txtPVCurrent, txtCali45, txtCali46})
        setFieldLocked(box, true);
    for (const auto& button : {Command45, Command46})
        button->setEnabled(false);
    for (const auto& control : std::initializer_list<std::shared_ptr<ui::Control>>{txtCali45, txtCali46, Command45, Command46})
        control->setTabStop(false);
    showGaugeFromCurrentField();
}

// --- fields ---

// A current or percent beyond the scale stays as typed, the other field as it was: Apply refuses
// it naming the field, where a clamp would fix a current the user never typed.
void SimulationControl::txtPVCurrent_Change() {
    if (!holdsNumber(txtPVCurrent))
        return;
    const double current = numberIn(txtPVCurrent);
    if (current > kSimulationControlFullScaleCurrent || current < 0)
        return;
    // showNumber spares a field in which the user is typing, so the two change handlers do not
    // overwrite each other's source text.
    showNumber(*txtPVPercent, CurrentToPercent(numberIn(txtPVCurrent)));
    showGaugeFromCurrentField();
}

void SimulationControl::txtPVPercent_Change() {
    if (!holdsNumber(txtPVPercent))
        return;
    const double percent = numberIn(txtPVPercent);
    if (percent > kFullScalePercent || percent < kZeroScalePercent)
        return;
    showNumber(*txtPVCurrent, PercentToCurrent(numberIn(txtPVPercent)));
    showGaugeFromCurrentField();
}

// One trim at a time: an edit here enables its button and locks the other calibration field until
// this one is left empty or an output field is left. Numbers are pulled into 2 to 6 at once, so 7
// becomes 6 and 1 becomes 2, while text that is no number stays.
void SimulationControl::txtCali45_Change() {
    Command45->setEnabled(true);
    setFieldLocked(txtCali46, true);
    if (!holdsNumber(txtCali45))
        return;
    const double value = numberIn(txtCali45);
    if (value > 6)
        txtCali45->setText("6");
    else if (value < 2)
        txtCali45->setText("2");
}

// Mirror of txtCali45_Change for the range 18 to 22: 25 becomes 22 and 12 becomes 18. A single 5
// remains for now, and txtCali46_LostFocus raises it to 18.
void SimulationControl::txtCali46_Change() {
    Command46->setEnabled(true);
    setFieldLocked(txtCali45, true);
    if (!holdsNumber(txtCali46))
        return;
    const double value = numberIn(txtCali46);
    // Values below 10 stay while the user is still typing the first digits.
    if (value > 22)
        txtCali46->setText("22");
    else if (value >= 10 && value < 18)
        txtCali46->setText("18");
}

void SimulationControl::txtPVCurrent_KeyPress(int16_t& key) { filterCurrentKey(*txtPVCurrent, key); }

void SimulationControl::txtPVPercent_KeyPress(int16_t& key) { filterCurrentKey(*txtPVPercent, key); }

void SimulationControl::filterCurrentKey(const ui::TextBox& box, int16_t& key) {
    if (box.locked())
        return;
    // Done before the key test, so that a decimal comma arrives in the field as the point
    // TypedNumber needs.
    if (key == kComma)
        key = kPoint;
    // Enter moves on to the first calibration field; the test below then sets the key to 0, so the
    // box itself never receives it.
    if (key == kSimulationControlEnter)
        txtCali45->SetFocus();
    if (!IsNumberKey(key) && !IsEditKey(key))
        key = 0;
}

void SimulationControl::txtCali45_KeyPress(int16_t& key) {
    if (key == kComma)
        key = kPoint;
    // Goes to the trim button when a value has been entered, otherwise to the other calibration
    // field.
    if (key == kSimulationControlEnter) {
        if (Command45->enabled())
            Command45->SetFocus();
        else
            txtCali46->SetFocus();
    }
    if (!IsNumberKey(key) && !IsEditKey(key))
        key = 0;
    // A second point or a sign would not make a usable calibration current. The signs pass
    // IsNumberKey and so have to be refused here.
    if ((key == kPoint && com::InStr(txtCali45->text(), ".") > 0) || key == kPlus || key == kMinus)
        key = 0;
}

void SimulationControl::txtCali46_KeyPress(int16_t& key) {
    if (key == kComma)
        key = kPoint;
    if (key == kSimulationControlEnter) {
        if (Command46->enabled())
            Command46->SetFocus();
        else
            txtCali45->SetFocus();
    }
    if (!IsNumberKey(key) && !IsEditKey(key))
        key = 0;
    if ((key == kPoint && com::InStr(txtCali46->text(), ".") > 0) || key == kPlus || key == kMinus)
        key = 0;
}

// Opens both calibration fields again, also after an edit in one had locked the other. In normal
// operation they stay locked.
void SimulationControl::txtPV_LostFocus() {
    if (!optConstant->value())
        return;
    setFieldLocked(txtCali45, false);
    setFieldLocked(txtCali46, false);
}

// An emptied field gives up its trim: the other field opens again and the button, which the change
// handler had enabled, goes off. With text left in the field both stay as they are.
void SimulationControl::txtCali45_LostFocus() {
    if (!optConstant->value() || !txtCali45->text().empty())
        return;
    setFieldLocked(txtCali46, false);
    Command45->setEnabled(false);
}

void SimulationControl::txtCali46_LostFocus() {
    if (!optConstant->value())
        return;
    // Catches the values below 10 that the change handler let stand while they were typed, so a
    // lone 5 ends as 18.
    if (holdsNumber(txtCali46) && numberIn(txtCali46) < 18)
        txtCali46->setText("18");
    if (!txtCali46->text().empty())
        return;
    setFieldLocked(txtCali45, false);
    Command46->setEnabled(false);
}

// The slider delivers per mille of the bar: 500 * 24 / 1000 writes 12.00 mA, and the percent field
// follows with 50. Nothing happens when both output fields are disabled, as they are under another
// user's lock.
void SimulationControl::gaugepv_Slider(float& value) {
    if (!txtPVCurrent->enabled() && !txtPVPercent->enabled())
        return;
    txtPVCurrent->setText(com::Format(value * kSimulationControlFullScaleCurrent / 1000, "0.00"));
    if (holdsNumber(txtPVCurrent))
        txtPVPercent->setText(shortest(CurrentToPercent(numberIn(txtPVCurrent))));
}

// --- events of the kernel and the parameter manager ---

void SimulationControl::m_objPlinthDtm_ParameterChanged() {
    PandevDtm::Trace("Simulation Control ParameterChanged Received", 1);
    // Refills both output fields and the mode from the parameter manager, so numbers typed but not
    // yet applied are replaced.
    GetLatestValues("");
}

// Writes straight to the button bar, so m_sStatusText keeps its line and a held outcome does not
// hide the owner's name.
void SimulationControl::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    PandevDtm::Trace("Simulation Control Lock Received", 1);
    m_bDataSetIsLocked = true;
    DisableEditing();
    // The owner is shown, not kept: the next command's text replaces it.
    buttonBar()->StatusText(userName + " " + text(kLockedByText));
}

void SimulationControl::m_objPlinthDtm_UnlockDataSet(const std::string&) {
    PandevDtm::Trace("Simulation Control Unlock Received", 1);
    // Tries to take the freed lock for this page. Another user may have been quicker, so editing
    // returns only after dataSetIsLocked has been asked again.
    lockDataSet();
    if (!dataSetIsLocked()) {
        EnableEditing();
        // The fields were disabled while another user held the data set.
        setTextBoxesEnabled(true);
    }
    setStatus("");
}

// Listens to HART commands 40, 45 and 46 alone, which fix or free the loop current and trim its
// zero and gain. Status of other commands would otherwise overwrite this page's line.
void SimulationControl::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    if (command != "40" && command != "45" && command != "46")
        return;
    // When the info contains this text the line is blanked instead of shown; an empty text is not
    // searched for.
    const std::string gone = text(1947);
    const std::string line = !gone.empty() && com::InStr(info, gone) > 0 ? std::string() : "Command: " + command + " " + info;
    if (line != m_sStatusText)
        setStatus(line);
}

void SimulationControl::m_objParameterManager_InformationAvailable(std::string& info) {
    // Progress lines count only while the page has work under way, and an unchanged line is not
    // written again.
    if (m_bBusy && info != m_sStatusText)
        setStatus(info);
}

void SimulationControl::m_objParameterManager_GoingOnline(bool& online) {
    if (online)
        return;
    // Whatever was under way did not reach the device; its completion, when one still comes, finds
    // nothing of the page's open.
    m_sPendingValues.reset();
    m_bCloseOnAnswer = false;
    // The list is emptied before the loop runs, so the failures are told from a private copy and
    // the page already counts no loop command as open.
    for (const LoopCommand command : std::exchange(m_loopCommands, {}))
        tellLoopFailure(command);
    m_bBusy = false;
    buttonBar()->Busy(false);
    // Editing stays off if another user holds the data set; the unlock event brings it back later.
    if (!dataSetIsLocked())
        EnableEditing();
}

void SimulationControl::m_objParameterManager_RestoreData() { GetLatestValues(""); }

void SimulationControl::ButtonControl_Cancel() { closeRequest(); }

void SimulationControl::ButtonControl_Help() { showHelp(kHelpContextId); }

void SimulationControl::UserControl_Resize() {
    // The max calls keep a very small page from asking for negative sizes: a width of 50 gives
    // Frame1 0, not -50. An error while laying out is swallowed, so resizing never fails
    // outwardly.
    com::trap([&] {
        const float w = width();
        const float h = height();
        Frame1->Move(Frame1->left(), Frame1->top(), std::max(0.0f, w - 100),
                     std::max(0.0f, h - 200 - buttonBar()->height()));
        for (const auto& frame : {frmOutput, frmMode, frmCali})
            frame->setWidth(std::max(0.0f, w - 100 - frame->left()));
        // Info sits inside frmCali, so a further 200 is taken off to leave a margin before the
        // frame's right edge.
        Info->setWidth(std::max(0.0f, w - 100 - 200 - Info->left()));
        buttonBar()->SetSize(h, w);
    });
}

} // namespace PandevControls
