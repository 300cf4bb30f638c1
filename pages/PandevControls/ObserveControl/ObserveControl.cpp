/*
 * Shows a HART device's process variables, loop current and status messages while an observation
 * runs, and from HART 7 on also classifications and a grid of device variables. Init fills the
 * page from the data set and ticks the cyclic box, whose click handler starts the observation.
 * Changes then arrive as documents from the parameter manager and go variable by variable to their
 * boxes, while finished cycles trigger full refreshes and a late layout pass. A failed command
 * unticks the box, and a failed cycle also blanks the values it was to bring. The release stops
 * the observation before it drops the managers.
 */
#include "PandevControls/ObserveControl/ObserveControl.h"

#include "core/device/ShownValue.h"

#include "PandevControls/common/FormLayout.h"
#include "PandevTables/Server.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Trace.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "plinth/PlinthDtmMain.h"
#include "fdt/VariablesDocument.h"
#include "ui/Colors.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"

#include <algorithm>
#include <optional>
#include <cmath>

namespace PandevControls {

namespace {

constexpr int32_t kObserveControlUnitTable = 2;
constexpr int32_t kObserveControlClassificationTable = 21;
constexpr int16_t kObservingText = 1615;
constexpr int16_t kStoppedText = 1408;
constexpr int16_t kNoValueTipText = 1418;
constexpr const char* kObserveControlCrLf = "\r\n";
constexpr const char* kObserveControlNoValueText = "-/-";
constexpr const char* kValueFormat = "###0.00";
constexpr const char* kPercentFormat = "##0.00";
// The log is started afresh beyond this many characters.
constexpr size_t kLogLimit = 10000;
// The bar spans 0 to 24 mA; the gauge takes per mille of the bar.
constexpr double kObserveControlFullScaleCurrent = 24;

// Rounds by way of text, so that later steps calculate with the same two decimals that a box
// shows: 12.3456 becomes 12.35.
double roundedPercent(double value) { return com::Val(com::Format(value, kPercentFormat)); }
// The 24 mA of the bar span 150 %, shifted so that 4 mA is 0 %: 4 * 150 / 24 - 25 = 0, 20 mA gives
// 100 %, 0 mA gives -25 % and 24 mA gives 125 %.
double CurrentToPercent(double current) { return roundedPercent(current * 150 / 24 - 25); }
// The inverse of CurrentToPercent, with the milliamperes rounded to two decimals as well: 50 %
// gives 75 * 24 / 150 = 12 mA.
double PercentToCurrent(double percent) { return roundedPercent((percent + 25) * 24 / 150); }

} // namespace

// The handlers are not connected here, since connectHandlers subscribes to events of the kernel
// and the parameter manager, which are there only once Init has taken them.
std::shared_ptr<ObserveControl> ObserveControl::create() {
    auto page = std::make_shared<ObserveControl>();
    page->build();
    return page;
}

void ObserveControl::build() {
    using L = ui::Label;
    using P = ObserveControl;
    // The rows name members and hold no controls, so one static table serves every page that is
    // built.
    static const FormLayout<ObserveControl> kForm = {
        row(&P::Frame3, "Frame3", {0, 0, 14395, 8535}),
        row(&P::frmPrimaryVariable, "frmPrimaryVariable", {120, 0, 14270, 2172}, {.tag = "1401", .caption = "Primary Variable PV", .container = "Frame3"}),
        row(&P::txtPVValue, "txtPVValue", {150, 360, 1215, 288}, {.caption = "0", .toolTipText = "1410", .container = "frmPrimaryVariable"}),
        row(&P::txtPVUnits, "txtPVUnits", {1560, 360, 1155, 288}, {.caption = "-/-", .toolTipText = "1414", .container = "frmPrimaryVariable"}),
        row(&P::txtPVClassification, "txtPVClassification", {120, 760, 2535, 285}, {.toolTipText = "1423", .container = "frmPrimaryVariable"}),
        row(&P::Label1, "Label1", {120, 1320, 1600, 255}, {.tag = "1405", .caption = "Device Variable No.:", .container = "frmPrimaryVariable"}),
        row(&P::txtDeviceVariableNo, "txtDeviceVariableNo", {1800, 1320, 855, 288}, {.container = "frmPrimaryVariable"}),
        row(&P::Text1, "Text1", {2880, 360, 5655, 1125}, {.container = "frmPrimaryVariable"}),
        row(&P::gaugePV, "gaugePV", {3000, 600, 5412, 612}, {.toolTipText = "1520", .container = "frmPrimaryVariable"}),
        plain<L, P>("Label2", {2940, 1680, 1000, 255}, {.tag = "1409", .caption = "Loop Current:", .container = "frmPrimaryVariable"}),
        row(&P::txtPVCurrent, "txtPVCurrent", {4020, 1680, 975, 288}, {.caption = "0", .toolTipText = "1419", .container = "frmPrimaryVariable"}),
        plain<L, P>("lblPVCurrent", {5040, 1720, 400, 255}, {.caption = "mA", .container = "frmPrimaryVariable"}),
        row(&P::txtPVPercent, "txtPVPercent", {5640, 1680, 975, 288}, {.caption = "0", .toolTipText = "1420", .container = "frmPrimaryVariable"}),
        plain<L, P>("lblPVPercent", {6600, 1720, 300, 255}, {.caption = "%", .container = "frmPrimaryVariable"}),

        row(&P::frmAdditionalVariables, "frmAdditionalVariables", {120, 2200, 2835, 1455}, {.tag = "1402", .caption = "Second Variable SV:", .container = "Frame3"}),
        row(&P::txtSVValue, "txtSVValue", {150, 420, 1215, 288}, {.toolTipText = "1411", .container = "frmAdditionalVariables"}),
        row(&P::txtSVUnits, "txtSVUnits", {1410, 420, 1335, 288}, {.caption = "-/-", .toolTipText = "1415", .container = "frmAdditionalVariables"}),
        row(&P::txtSVClassification, "txtSVClassification", {150, 840, 2620, 285}, {.toolTipText = "1424", .container = "frmAdditionalVariables"}),
        row(&P::Frame1, "Frame1", {3000, 2200, 2835, 1455}, {.tag = "1403", .caption = "Third Variable TV", .container = "Frame3"}),
        row(&P::txtTVValue, "txtTVValue", {90, 420, 1215, 288}, {.toolTipText = "1412", .container = "Frame1"}),
        row(&P::txtTVUnits, "txtTVUnits", {1350, 420, 1335, 288}, {.caption = "-/-", .toolTipText = "1416", .container = "Frame1"}),
        row(&P::txtTVClassification, "txtTVClassification", {90, 840, 2620, 285}, {.toolTipText = "1425", .container = "Frame1"}),
        row(&P::Frame2, "Frame2", {5880, 2200, 2835, 1455}, {.tag = "1404", .caption = "Quaternary Variable QV:", .container = "Frame3"}),
        row(&P::txtQVValue, "txtQVValue", {90, 420, 1215, 288}, {.toolTipText = "1413", .container = "Frame2"}),
        row(&P::txtQVUnits, "txtQVUnits", {1350, 420, 1335, 288}, {.caption = "-/-", .toolTipText = "1417", .container = "Frame2"}),
        row(&P::txtQVClassification, "txtQVClassification", {90, 840, 2620, 285}, {.toolTipText = "1426", .container = "Frame2"}),

        row(&P::FrDevVarwithStatus, "FrDevVarwithStatus", {120, 3720, 14270, 3375}, {.tag = "1427", .caption = "Device Variable With Status", .container = "Frame3"}),
        row(&P::FlexGridDevVarDet, "FlexGridDevVarDet", {120, 240, 14110, 2670}, {.container = "FrDevVarwithStatus"}),
        row(&P::CmbDeviceVariableCode, "CmbDeviceVariableCode", {1200, 360, 1935, 315}, {.container = "FrDevVarwithStatus"}),
        row(&P::CmdRead, "CmdRead", {12480, 2900, 1215, 375}, {.tag = "1428", .caption = "&Read", .toolTipText = "1429", .container = "FrDevVarwithStatus"}),
        row(&P::lblGridValidStatus, "lblGridValidStatus", {240, 3000, 4000, 255}, {.container = "FrDevVarwithStatus"}),
        row(&P::lbltimestamp, "lbltimestamp", {7320, 3000, 2600, 255}, {.tag = "1430", .caption = "Device data time stamp at last read:", .container = "FrDevVarwithStatus"}),
        row(&P::lbltimestampdata, "lbltimestampdata", {9960, 3000, 2400, 255}, {.toolTipText = "1431", .container = "FrDevVarwithStatus"}),

        row(&P::Frame4, "Frame4", {120, 7155, 14270, 1335}, {.tag = "1819", .caption = "General Status", .container = "Frame3"}),
        row(&P::checkCyclical, "checkCyclical", {120, 360, 2415, 315}, {.tag = "1407", .caption = "Read cyclically", .toolTipText = "1422", .container = "Frame4"}),
        row(&P::txtStatus, "txtStatus", {2640, 180, 5652, 1020}, {.toolTipText = "1421", .container = "Frame4"}),
    };
    Move(0, 0, 14520, 9750);
    kForm.build(*this);
    for (const auto& box : {txtPVValue, txtPVClassification, txtPVCurrent, txtPVPercent, txtSVValue, txtTVValue,
                            txtQVValue, txtSVClassification, txtTVClassification, txtQVClassification})
        box->setAlignment(1);
    Text1->setEnabled(false);
    txtStatus->setMultiLine(true);
    txtStatus->setScrollBars(2);
    CmbDeviceVariableCode->setVisible(false);
    lblGridValidStatus->setVisible(false);
    addButtonBar();
    // The bar must exist before it can be hidden. It stays out of sight until Init has set up its
    // buttons and shows it.
    buttonBar()->setVisible(false);
}

// Needs the parameter manager, the kernel and the button bar, all of which are dereferenced
// without a test; Init therefore calls it after takeManagers.
void ObserveControl::connectHandlers() {
    auto& parameters = *m_objParameterManager;
    connectHandler(buttonBar()->Cancel, &ObserveControl::ButtonControl_Cancel);
    connectHandler(buttonBar()->Help, &ObserveControl::ButtonControl_Help);
    connectHandler(m_objPlinthDtm->ParameterChanged, &ObserveControl::m_objPlinthDtm_ParameterChanged);
    connectLockHandlers();
    connectHandler(parameters.DeviceStatus, &ObserveControl::m_objParameterManager_DeviceStatus);
    connectHandler(parameters.InformationAvailable, &ObserveControl::m_objParameterManager_InformationAvailable);
    connectHandler(parameters.ParameterChanged, &ObserveControl::m_objParameterManager_ParameterChanged);
    connectHandler(parameters.GoingOnline, &ObserveControl::m_objParameterManager_GoingOnline);
    connectHandler(parameters.UserDefinedCommandFinished,
                   &ObserveControl::m_objParameterManager_UserDefinedCommandFinished);
    // The end of a slot read is handled during the release too.
    std::weak_ptr<ObserveControl> weak = std::static_pointer_cast<ObserveControl>(shared_from_this());
    m_sequenceConnection = parameters.SequenceFinished.connect([weak](int32_t& action, bool& result) {
        if (const auto page = weak.lock())
            page->m_objParameterManager_SequenceFinished(action, result);
    });
    const auto markValue = [this](const std::shared_ptr<ui::TextBox>& box, const std::shared_ptr<ui::TextBox>& partner) {
        std::weak_ptr<ObserveControl> self = std::static_pointer_cast<ObserveControl>(shared_from_this());
        // The handler holds the page and both boxes weakly: a strong pointer to the box inside its
        // own Change event would keep the box alive for good. Text that changes during a release
        // is left unmarked.
        m_boxConnections.push_back(box->Change.connect([self, box = std::weak_ptr(box), partner = std::weak_ptr(partner)] {
            const auto page = self.lock();
            if (page && !page->releasing())
                page->MarkNoValueToolTip(box.lock(), partner.lock());
        }));
    };
    markValue(txtPVValue, txtPVUnits);
    markValue(txtSVValue, txtSVUnits);
    markValue(txtTVValue, txtTVUnits);
    markValue(txtQVValue, txtQVUnits);
    // The percent is worked out of the current, so it takes the place of the units box here: both
    // tips gain or lose the no-value mark together.
    markValue(txtPVCurrent, txtPVPercent);
    connectHandler(checkCyclical->Click, &ObserveControl::checkCyclical_Click);
    connectHandler(CmdRead->Click, &ObserveControl::CmdRead_Click);
    connectHandler(FlexGridDevVarDet->Click, &ObserveControl::FlexGridDevVarDet_Click);
    connectHandler(FlexGridDevVarDet->LeaveCell, &ObserveControl::FlexGridDevVarDet_LeaveCell);
    connectHandler(FlexGridDevVarDet->MouseMove, &ObserveControl::FlexGridDevVarDet_MouseMove);
    connectHandler(Resize, &ObserveControl::UserControl_Resize);
}

// The steps build on each other: the DTM and its managers come before the handlers, the handlers
// before the tick that is to start the observation, and the layout before the values. An error in
// one step skips the rest and makes the result false.
bool ObserveControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    const auto failure = com::trap([&] {
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        createTableServer();
        createSchemaCache();
        takeManagers();
        connectHandlers();
        setUpButtonBar(false, true, false, false, false);
        buttonBar()->Setting(ui::ButtonControl::kInfoShownSetting, com::Variant(true));
        localize();
        SetReadOnlyLook();
        ShowLastStatusInformation();
        setUpGauge();
        buttonBar()->Busy(true);
        // The handlers are connected by now, so a Click raised by this tick reaches
        // checkCyclical_Click and starts the observation.
        checkCyclical->setValue(ui::CheckBox::kChecked);
        buttonBar()->setVisible(true);
        controlOpened();
        // Counts the layout passes that follow this one: 0 means laid out from the data set, 1
        // laid out again at a change once UNIV_CMD_REV is nonzero, 2 laid out a last time after a
        // later cycle. At 2 neither handler repeats it.
        m_iHart7Layout = 0;
        ApplyHart7Layout();
        // Until the device answers, the page shows what the data set holds, never its design zeros.
        RefreshAllValues();
    });
    return !failure;
}

void ObserveControl::setUpGauge() {
    gaugePV->InitProperties();
    gaugePV->setBarHeight(0.3f);
    gaugePV->setZones(3);
    // In per mille of the 24 mA bar: 170 is 4.08 mA and 830 is 19.92 mA, so the middle zone covers
    // nearly the whole range from 0 to 100 %. Each zone begins where the one before ends, which
    // leaves no gap.
    const float bounds[][2] = {{0, 170}, {170, 830}, {830, 1000}};
    const int32_t colors[] = {255, 65280, 255};
    for (uint8_t zone = 0; zone < 3; ++zone) {
        gaugePV->setZoneBegin(zone, bounds[zone][0]);
        gaugePV->setZoneEnd(zone, bounds[zone][1]);
        gaugePV->setZoneColor(zone, colors[zone]);
    }
    gaugePV->setScaleDivisionMinor(4);
    // The major division first: the scale's end keeps to whole divisions.
    gaugePV->setScaleDivisionMajor(4);
    gaugePV->setScaleValueMax(24);
    gaugePV->setShowSlider(false);
}

bool ObserveControl::PrepareToRelease() {
    PandevDtm::Trace("IDtmActiveXControl_PrepareToRelease(Observe)", 9);
    // Comes first, so that releasing() already holds back the boxes' Change handlers while the
    // steps below alter the controls.
    beginRelease();
    const auto failure = com::trap([&] {
        closeHelp();
        m_bCycleSeen = false;
        // A page whose Init failed early may have no manager; it has nothing to stop and is still
        // taken down.
        if (m_objParameterManager) {
            // Whether or not the box is ticked: the last observation may still run.
            m_objParameterManager->StopObservation(m_sObserveInvokeId);
            PandevDtm::Trace("Stopp observation with InvokeID " + m_sObserveInvokeId, 9);
        } else {
            PandevDtm::Trace("Stopp observation with InvokeID " + m_sObserveInvokeId + " found no parametermanager", 9);
        }
        disableControls();
        controlReleased();
        releaseButtons();
        buttonBar()->Busy(false);
        m_boxConnections.clear();
        // Comes last, because stopping the observation above needs the parameter manager. If an
        // earlier step fails, this one is skipped and the method returns false.
        dropReferences();
    });
    if (failure) {
        PandevDtm::Trace("IDtmActiveXControl_PrepareToRelease(Observe): False", 9);
        return false;
    }
    PandevDtm::Trace("IDtmActiveXControl_PrepareToRelease(Observe): True", 9);
    return true;
}

// Asked anew on each call and not kept, since the version in the parameter list can change once
// the device has answered. The parameter manager must be there.
bool ObserveControl::hart7() {
    return m_objParameterManager->ParameterListManager()->GetInstanceofHARTVersion()->GetVersion() >=
           PandevDtm::HART7Wired;
}

com::Variant ObserveControl::value(const std::string& name) { return m_objParameterManager->GetParameterValue(name).held(); }

// The caller passes the value, so that a change just received and a value read from the manager
// are written alike; the name serves to look up the origin. Numbers get two decimals.
std::string ObserveControl::shown(const std::string& name, const com::Variant& value) {
    return PandevDtm::ShownValueText(value, origin(name), [](const com::Variant& number) {
        return com::Format(com::CDbl(number), kValueFormat);
    });
}

PandevDtm::ValueOrigin ObserveControl::origin(const std::string& name) {
    return PandevDtm::ShownOriginOf(*m_objParameterManager->ParameterListManager(), name);
}

// The counterpart of shown for coded values: the table number picks the texts from the table
// server, which Init must have created before the first refresh.
std::string ObserveControl::codeText(const std::string& name, const com::Variant& code, int32_t table) {
    return PandevDtm::ShownValueText(code, origin(name), PandevDtm::CodeTableFormat(*m_objTableServer, table));
}

void ObserveControl::showLoopCurrent(const com::Variant& current) {
    // A current nobody measured, a NaN or an infinity is no reading of mA, nor is the percent
    // worked out of it. The gauge then rests at 0 %, the 4 mA mark.
    const PandevDtm::ShownValue loopCurrent(current, origin("PV_CURR"));
    const auto milliamperes = loopCurrent.number();
    const double percent = milliamperes ? CurrentToPercent(static_cast<float>(*milliamperes)) : 0;
    txtPVCurrent->setText(milliamperes ? com::Format(*milliamperes, kValueFormat) : shown("PV_CURR", current));
    // The percent is already worked out, so the callback ignores the numbers it is handed.
    // loopCurrent is passed along so that a current without a number leaves the percent without
    // one too.
    txtPVPercent->setText(PandevDtm::ComputedText(
        {loopCurrent}, [&](const std::vector<double>&) { return com::Format(percent, kPercentFormat); }));
    // The gauge follows the rounded percent and not the raw current: 12 mA gives 50 %, which turns
    // back into 12 mA and then 12 * 1000 / 24 = 500 per mille. With no number, 0 % gives 4 mA or
    // about 167, just inside the lower zone that ends at 170.
    gaugePV->setCurrentValue(static_cast<float>(static_cast<float>(PercentToCurrent(percent)) * 1000 / kObserveControlFullScaleCurrent));
}

void ObserveControl::ShowNoReading() {
    // The page's own read stopped: a box whose value the failed command was to bring holds no
    // reading of it. Without a word of which command failed, none of them does.
    std::optional<int16_t> failed;
    // An empty or non-numeric command leaves failed unset, and notBrought then answers true for
    // every name. With "3" recorded, only the boxes whose variables list command 3 are blanked.
    if (!m_sFailedCommand.empty() && com::IsNumeric(com::Variant(m_sFailedCommand)))
        failed = com::CInt(com::Variant(m_sFailedCommand));
    auto& list = *m_objParameterManager->ParameterListManager();
    const auto notBrought = [&](const char* name) {
        if (!failed)
            return true;
        // The collection counts from 1. A variable without a command list keeps its text, as
        // nothing ties it to the failed command.
        const auto commands = list.CommandsForVariableName(name);
        for (long i = 1; commands && i <= commands->Count(); ++i)
            if (const auto& command = commands->Item(i); command && command->commandNumber() == *failed)
                return true;
        return false;
    };
    // The percent has no variable of its own, so it is tested under PV_CURR and is blanked
    // together with the current.
    for (const auto& [box, name] : {std::pair{txtPVValue, "PV"}, std::pair{txtSVValue, "SV"}, std::pair{txtTVValue, "TV"},
                                    std::pair{txtQVValue, "QV"}, std::pair{txtPVCurrent, "PV_CURR"}, std::pair{txtPVPercent, "PV_CURR"}})
        if (notBrought(name))
            box->setText(kObserveControlNoValueText);
    // Puts the needle at the same rest position that showLoopCurrent uses for a current without a
    // number.
    if (notBrought("PV_CURR"))
        gaugePV->setCurrentValue(static_cast<float>(static_cast<float>(PercentToCurrent(0)) * 1000 / kObserveControlFullScaleCurrent));
}

void ObserveControl::ShowChangedVariable(const std::shared_ptr<fdt::DtmVariable>& variable) {
    // If the value cannot be read, this stays an empty Variant and goes through the same
    // formatting as any other value.
    com::Variant changed;
    com::trap([&] { changed = PandevDtm::GetVariableValueTrimmed(variable); });
    // The version known during Init may have come from old data. Once UNIV_CMD_REV is nonzero, the
    // next change lays the page out again before its value is shown, and the 1 keeps later changes
    // from repeating that.
    if (com::CLng(value("UNIV_CMD_REV")) != 0 && m_iHart7Layout == 0) {
        ApplyHart7Layout();
        m_iHart7Layout = 1;
    }
    const std::string& name = variable->name();
    const auto failure = com::trap([&] {
        // The name alone picks the box. The units come as codes and need the unit table, whereas
        // the values further down are formatted as numbers.
        if (name == "PV_UNITS" || name == "SV_UNITS" || name == "TV_UNITS" || name == "QV_UNITS") {
            const auto box = name == "PV_UNITS" ? txtPVUnits : name == "SV_UNITS" ? txtSVUnits : name == "TV_UNITS" ? txtTVUnits : txtQVUnits;
            box->setText(codeText(name, changed, kObserveControlUnitTable));
        } else if (name == "PV" || name == "SV" || name == "TV" || name == "QV") {
            const auto box = name == "PV" ? txtPVValue : name == "SV" ? txtSVValue : name == "TV" ? txtTVValue : txtQVValue;
            box->setText(shown(name, changed));
        } else if (name == "PV_CURR") {
            showLoopCurrent(changed);
        } else if (hart7() && (name == "PV_CLASSIFICATION" || name == "SV_CLASSIFICATION" || name == "TV_CLASSIFICATION")) {
            const auto box = name == "PV_CLASSIFICATION" ? txtPVClassification : name == "SV_CLASSIFICATION" ? txtSVClassification : txtTVClassification;
            box->setText(codeText(name, changed, kObserveControlClassificationTable));
        } else if (hart7() && name == "QV_CLASSIFICATION") {
            // Kept apart from the other three classifications because this one refills the grid as
            // well.
            txtQVClassification->setText(codeText(name, changed, kObserveControlClassificationTable));
            FillDeviceVariableGrid();
        } else {
            // Names without a box of their own end up here, and so does a classification from a
            // device below HART 7, whose box is hidden.
            FillDeviceVariableGrid();
        }
    });
    if (failure)
        txtPVCurrent->setText(kObserveControlNoValueText);
}

// Reads each value from the parameter manager and not from an event, so it can run at any time
// between Init and the release. One trap spans it all: an error leaves the boxes already written
// and skips the rest.
void ObserveControl::RefreshAllValues() {
    com::trap([&] {
        showLoopCurrent(value("PV_CURR"));
        for (const auto& [box, name] : {std::pair{txtPVUnits, "PV_UNITS"}, std::pair{txtSVUnits, "SV_UNITS"},
                                        std::pair{txtTVUnits, "TV_UNITS"}, std::pair{txtQVUnits, "QV_UNITS"}})
            box->setText(codeText(name, value(name), kObserveControlUnitTable));
        for (const auto& [box, name] : {std::pair{txtPVValue, "PV"}, std::pair{txtSVValue, "SV"}, std::pair{txtTVValue, "TV"},
                                        std::pair{txtQVValue, "QV"}})
            box->setText(shown(name, value(name)));
        // Below HART 7 the classification boxes and the grid's frame are hidden by
        // ApplyHart7Layout, so there is nothing more to fill.
        if (!hart7())
            return;
        for (const auto& [box, name] : {std::pair{txtPVClassification, "PV_CLASSIFICATION"},
                                        std::pair{txtSVClassification, "SV_CLASSIFICATION"},
                                        std::pair{txtTVClassification, "TV_CLASSIFICATION"},
                                        std::pair{txtQVClassification, "QV_CLASSIFICATION"}})
            box->setText(codeText(name, value(name), kObserveControlClassificationTable));
        FillDeviceVariableGrid();
    });
}

void ObserveControl::AddStatusEntry(const std::string& command, const std::string& info) {
    // The length is tested before the new entry is added, so the log can pass the limit by one
    // entry and is cut at the next call, even when that call brings no info.
    if (txtStatus->text().size() > kLogLimit)
        clearStatusLog();
    if (info.empty())
        return;
    const com::Date now = com::Date::now();
    std::string entry = com::formatDate(now, "MM-dd-yyyy") + "/" + com::formatDate(now, "HH:mm:ss");
    if (command.empty()) {
        entry += " " + info + kObserveControlCrLf;
    } else {
        // A command that is no number ends the handler, as the conversion fails.
        const int32_t number = com::CLng(com::Variant(command));
        entry += " Command: " + command + " " + info;
        // The added sentence needs both the text and the number: "Invalid Selection" from command
        // 9 gets it, the same text from command 3 does not.
        if (com::Trim(info) == "Invalid Selection" && number == 9)
            entry += " (One or More requested device variables are not supported by the Device)";
        entry += kObserveControlCrLf;
    }
    // Measured again at each use, because the text grows between the uses below.
    const auto end = [&] { return static_cast<int32_t>(txtStatus->text().size()); };
    txtStatus->setSelStart(end());
    // An info that repeats the last one overwrites its entry, so a lasting fault shows one line
    // with a fresh time and does not flood the log. Only the info is compared, not the command.
    if (info != m_sLastInfo || m_sLastEntry.empty()) {
        txtStatus->setSelText(entry);
    } else {
        // Selects the last entry by its length, counted from the end: with 500 characters in the
        // log and an entry of 40, the selection starts at 460. This relies on nothing else having
        // been appended since.
        txtStatus->setSelStart(std::max(0, end() - static_cast<int32_t>(m_sLastEntry.size())));
        txtStatus->setSelLength(static_cast<int32_t>(m_sLastEntry.size()));
        txtStatus->setSelText(entry);
    }
    txtStatus->setSelStart(end());
    m_sLastInfo = info;
    m_sLastEntry = entry;
}

void ObserveControl::ShowLastStatusInformation() {
    // Every standing condition stays in the log, one a line.
    for (const auto& line : m_objParameterManager->LastStatusInformation())
        txtStatus->setText(txtStatus->text() + line + kObserveControlCrLf);
}

void ObserveControl::clearStatusLog() {
    txtStatus->setText("");
    ShowLastStatusInformation();
    // The log now ends in standing conditions and not in an entry. Were the old entry kept, a
    // repeated info would select that tail and overwrite it.
    m_sLastEntry.clear();
}

void ObserveControl::MarkNoValueToolTip(const std::shared_ptr<ui::TextBox>& valueBox,
                                        const std::shared_ptr<ui::TextBox>& partnerBox) {
    if (!valueBox || !partnerBox)
        return;
    const std::string mark = text(kNoValueTipText);
    for (const auto& box : {valueBox, partnerBox}) {
        // The value box decides for both: when it shows "-/-", the partner's tip gets the mark
        // too, whatever the partner shows, and a returning value takes it out of both. An empty
        // mark is not searched for.
        if (valueBox->text() == kObserveControlNoValueText)
            box->setToolTipText(box->toolTipText() + mark);
        else if (!mark.empty())
            box->setToolTipText(com::Replace(box->toolTipText(), mark, ""));
    }
}

void ObserveControl::SetReadOnlyLook() {
    for (const auto& box : {txtPVValue, txtPVUnits, txtPVCurrent, txtPVPercent, txtStatus, txtSVValue, txtTVValue,
                            txtQVValue, txtSVUnits, txtTVUnits, txtQVUnits, txtDeviceVariableNo}) {
        // Locked and not disabled, so the text can still be selected and copied; the grey
        // background tells the user that it takes no input.
        box->setBackColor(ui::kColorButtonFace);
        box->setLocked(true);
    }
    txtDeviceVariableNo->setVisible(false);
    Label1->setVisible(false);
    // ApplyHart7Layout hides these boxes below HART 7 and gives them the same look itself should
    // the version turn out higher later.
    if (!hart7())
        return;
    for (const auto& box : {txtPVClassification, txtSVClassification, txtTVClassification, txtQVClassification}) {
        box->setBackColor(ui::kColorButtonFace);
        box->setLocked(true);
    }
}

// Runs again when the device has answered, so each step has to bear repeating. Errors stay inside
// the trap, and the callers carry on with whatever part of the layout was done.
void ObserveControl::ApplyHart7Layout() {
    PandevDtm::TraceAlways("HART7 Features --> Started");
    com::trap([&] {
        const auto classifications = {txtPVClassification, txtSVClassification, txtTVClassification, txtQVClassification};
        if (!hart7()) {
            FrDevVarwithStatus->setVisible(false);
            for (const auto& box : classifications)
                box->setVisible(false);
            return;
        }
        for (const auto& box : classifications) {
            box->setVisible(true);
            box->setBackColor(ui::kColorButtonFace);
            box->setLocked(true);
        }
        // The grid is set up before the code list is filled; the values themselves come from
        // FillDeviceVariableGrid, which the callers reach afterwards.
        SetUpDeviceVariableGrid();
        FillVariableCodeList();
    });
    PandevDtm::TraceAlways("HART7 Features --> Ended");
}

// A started observation returns early with the bar busy. A failed start and a stop both run on to
// the end, where the bar goes idle and shows the stopped text.
void ObserveControl::checkCyclical_Click() {
    if (checkCyclical->value() == ui::CheckBox::kChecked) {
        // A failure from an earlier run must not decide which boxes ShowNoReading blanks in this
        // one.
        m_sFailedCommand.clear();
        m_sObserveInvokeId = m_objParameterManager->StartObservation();
        if (!m_sObserveInvokeId.empty()) {
            PandevDtm::Trace("Start observation with InvokeID" + m_sObserveInvokeId, 9);
            buttonBar()->Busy(true);
            PandevDtm::TraceAlways(std::string("Observe Control1") +
                                   (m_objParameterManager->HART6Support() ? "True" : "False"));
            buttonBar()->StatusText(text(kObservingText));
            clearStatusLog();
            return;
        }
        PandevDtm::Trace("Start observation with InvokeID failed", 9);
        // Should this raise Click again, the other branch finds an empty ID, stops nothing and
        // sets the same idle state.
        checkCyclical->setValue(ui::CheckBox::kUnchecked);
    } else {
        // Makes the first finished cycle of the next observation refresh all values again. The ID
        // is kept after the stop, and PrepareToRelease passes it to StopObservation once more.
        m_bCycleSeen = false;
        if (m_sObserveInvokeId.empty()) {
            PandevDtm::Trace("Stopp observation with InvokeID got no id", 9);
        } else {
            m_objParameterManager->StopObservation(m_sObserveInvokeId);
            PandevDtm::Trace("Stopp observation with InvokeID " + m_sObserveInvokeId, 9);
            os::Debugger::output("Stop observation with InvokeID & m_sObserveInvokeId val = " + m_sObserveInvokeId);
        }
    }
    buttonBar()->Busy(false);
    buttonBar()->StatusText(text(kStoppedText));
}

// The event does not say which variable changed, so all of them are read again.
void ObserveControl::m_objPlinthDtm_ParameterChanged() { RefreshAllValues(); }

void ObserveControl::m_objParameterManager_DeviceStatus(std::string& command, std::string& info) {
    // Recorded before the entry is written, since a command that is no number makes AddStatusEntry
    // fail. ShowNoReading uses it if the cycle then ends without success; a message without a
    // command leaves the earlier one in place.
    if (!command.empty() && !info.empty())
        m_sFailedCommand = command;
    com::trap([&] { AddStatusEntry(command, info); });
}

void ObserveControl::m_objParameterManager_InformationAvailable(std::string& info) {
    // Without a command the entry holds just the time and the info, and the recorded failed
    // command is not touched.
    com::trap([&] { AddStatusEntry("", info); });
}

void ObserveControl::m_objParameterManager_ParameterChanged(std::string& parameterList) {
    // Changes that arrive after the observation was switched off are dropped, so they cannot
    // overwrite a box that ShowNoReading has blanked.
    if (checkCyclical->value() != ui::CheckBox::kChecked)
        return;
    std::shared_ptr<fdt::VariablesDocument> document;
    fdt::VariablesConverter converter;
    // A list that cannot be read is dropped whole, and the boxes keep what they show. Init must
    // have created the schema cache that the converter is given.
    if (!converter.Read(parameterList, document, m_objSchemaCache))
        return;
    for (const auto& variable : *document->DtmVariables())
        if (variable)
            ShowChangedVariable(variable);
}

void ObserveControl::m_objParameterManager_GoingOnline(bool& online) {
    // Going online changes nothing here: once the connection was lost, the observation starts
    // again only when the box is ticked anew.
    if (online)
        return;
    buttonBar()->Busy(false);
    checkCyclical->setValue(ui::CheckBox::kUnchecked);
}

void ObserveControl::m_objParameterManager_UserDefinedCommandFinished(int32_t& commandId, bool& result) {
    if (!result) {
        // Any failed command ends the cyclic reading, not just the observation's own. The untick
        // comes before ShowNoReading, so that late changes are already being ignored when the
        // boxes are blanked.
        checkCyclical->setValue(ui::CheckBox::kUnchecked);
        m_bCycleSeen = false;
        if (commandId == kObservationCycle)
            ShowNoReading();
        return;
    }
    if (commandId != kObservationCycle)
        return;
    // The first finished cycle reads everything once, and later ones leave the values to the
    // change events. The last layout pass sits in the other branch, so it waits for a cycle after
    // this one and needs the earlier pass at a change to have set 1.
    if (!m_bCycleSeen) {
        m_bCycleSeen = true;
        RefreshAllValues();
    } else if (m_iHart7Layout == 1 && hart7()) {
        ApplyHart7Layout();
        m_iHart7Layout = 2;
        // The grid has just been set up again, so its values have to follow.
        FillDeviceVariableGrid();
    }
}

void ObserveControl::ButtonControl_Cancel() { closeRequest(); }

void ObserveControl::ButtonControl_Help() { showHelp(kHelpContextId); }

void ObserveControl::UserControl_Resize() {
    com::trap([&] {
        const float w = width();
        const float h = height();
        const float bar = buttonBar()->height();
        // Leaves 100 at the right and, in height, room for the button bar with 100 above and
        // below; a window too small for that gives 0 and not a negative size.
        Frame3->Move(Frame3->left(), Frame3->top(), std::max(0.0f, w - 100), std::max(0.0f, h - 100 - bar - 100));
        for (const auto& frame : {Frame4, FrDevVarwithStatus, frmPrimaryVariable})
            frame->setWidth(std::max(0.0f, w - 100 - frame->left()));
        // Three frames share the width less the right margin and 300 for the gaps: 14520 gives
        // (14520 - 400) / 3, or about 4707 each. The last frame is 30 narrower and so ends at
        // about 14410, inside the 14420 of Frame3.
        const float third = std::max(0.0f, (w - 100 - 300) / 3);
        frmAdditionalVariables->setWidth(third);
        // Goes from left to right, since each frame takes its position from the new left edge and
        // width of its neighbour.
        Frame1->Move(frmAdditionalVariables->left() + frmAdditionalVariables->width() + 100, Frame1->top(), third, Frame1->height());
        Frame2->Move(Frame1->left() + Frame1->width() + 100, Frame2->top(), std::max(0.0f, third - 30), Frame2->height());
        txtStatus->setWidth(std::max(0.0f, Frame4->width() - txtStatus->left() - 100));
        // SetSize takes the height first and the width second.
        buttonBar()->SetSize(h, w);
    });
}

} // namespace PandevControls
