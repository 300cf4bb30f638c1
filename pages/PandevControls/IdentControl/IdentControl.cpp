/*
 * Builds a form from one static table, then fills it by parameter name from the parameter manager.
 * Init obtains the DTM, table server and managers first, connects the handlers next and fills the
 * fields last, since both handlers and fields read through those objects. ShowIdentificationValue
 * is the single place that maps a parameter name to its box, so the first fill, a full refresh and
 * a single changed variable end in the same code. User input travels the other way only through
 * OK, which packs the comment into a variables document and applies it.
 */
#include "PandevControls/IdentControl/IdentControl.h"

#include "PandevControls/common/FormLayout.h"
#include "PandevTables/Server.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ShownValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/VersionInformation.h"
#include "fdt/VariablesConverter.h"
#include "plinth/PlinthDtmMain.h"
#include "ui/Colors.h"
#include "ui/Label.h"
#include "ui/LoadPicture.h"
#include "ui/Picture.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"
#include "os/Paths.h"

#include <algorithm>

namespace PandevControls {

namespace {

// These numbers select a code table on m_objTableServer for fields whose table is fixed by the
// page. CodeText instead takes the table number from the parameter.
constexpr int32_t kIdentControlUnitTable = 2;
constexpr int32_t kManufacturerTable = 8;
constexpr int32_t kSignalingTable = 10;
// Appended to the program folder, so it starts with a separator and steps up one level. It also
// ends with a separator, because file names are joined to it directly.
constexpr const char* kMediaFolder = "\\..\\MediaFiles\\";
constexpr const char* kFallbackLogo = "FDT_DTM_Logo.jpg";
// Beyond this inner width the frames widen and the comment and picture keep to the right edge.
constexpr float kWideInnerWidth = 8000;
// The logos stand beside the bar's buttons only when the bar is this wide.
constexpr float kLogoBarWidth = 5300;


// Rows of label, box, "/" and box inside a frame.
constexpr float kLabelLeft = 120;
// The columns must not run into each other: a label ends at 120 + 2300 = 2420, the first box spans
// 2500 to 4200, the slash starts at 4230 and the second box spans 4380 to 6080.
constexpr float kLabelWidth = 2300;
constexpr float kBoxLeft = 2500;
constexpr float kPairWidth = 1700;
constexpr float kSlashLeft = 4230;
constexpr float kSecondLeft = 4380;
// Ends at 2500 + 3580 = 6080, the same right edge as the second box of a pair, so wide and paired
// rows line up.
constexpr float kWideBox = 3580;
// Rows are 330 apart, which leaves 45 between boxes 285 high. The last row ends at 1270 + 285 =
// 1555, inside a frame of 1650. A new row needs an entry here, as the helpers below index this
// array without a check.
constexpr float kRowTops[] = {280, 610, 940, 1270};
constexpr float kIdentControlBoxHeight = 285;
constexpr float kIdentControlLabelHeight = 255;

// The label starts 30 lower than its box and is 30 shorter, so both end at the same height: 30 +
// 255 = 285. slashAt uses the same offset.
Bounds labelAt(int row) { return {kLabelLeft, kRowTops[row] + 30, kLabelWidth, kIdentControlLabelHeight}; }
Bounds boxAt(int row) { return {kBoxLeft, kRowTops[row], kPairWidth, kIdentControlBoxHeight}; }
Bounds wideBoxAt(int row) { return {kBoxLeft, kRowTops[row], kWideBox, kIdentControlBoxHeight}; }
Bounds slashAt(int row) { return {kSlashLeft, kRowTops[row] + 30, 120, kIdentControlLabelHeight}; }
Bounds secondBoxAt(int row) { return {kSecondLeft, kRowTops[row], kPairWidth, kIdentControlBoxHeight}; }

} // namespace

// The control pointers are null until build has run, so a page has to be made through this
// function and not by make_shared alone.
std::shared_ptr<IdentControl> IdentControl::create() {
    auto page = std::make_shared<IdentControl>();
    page->build();
    return page;
}

// Creates the controls at their starting places, with neither DTM nor data. Handlers are connected
// later, in Init.
void IdentControl::build() {
    using L = ui::Label;
    using P = IdentControl;
    // The table is static and so is made once for all pages. That works because its rows hold
    // member pointers and not controls; build(*this) applies them to the page at hand. Positions
    // inside a frame are relative to that frame, which is why the same row helpers serve all four.
    static const FormLayout<IdentControl> kForm = {
        row(&P::fraContainer, "fraContainer", {50, 50, 8900, 4655}),
        row(&P::fraDevice, "fraDevice", {100, 100, 6200, 1650}, {.tag = "1201", .caption = "Device", .container = "fraContainer"}),
        plain<L, P>("lblManufacturer", labelAt(0), {.tag = "1204", .caption = "Manufacturer / ID:", .container = "fraDevice"}),
        row(&P::txtManufacturer, "txtManufacturer", boxAt(0), {.toolTipText = "1214", .container = "fraDevice"}),
        plain<L, P>("lblManufacturerSlash", slashAt(0), {.caption = "/", .container = "fraDevice"}),
        row(&P::txtManufacturerId, "txtManufacturerId", secondBoxAt(0), {.toolTipText = "1229", .container = "fraDevice"}),
        plain<L, P>("lblDeviceType", labelAt(1), {.tag = "1205", .caption = "Device Type / Device ID:", .container = "fraDevice"}),
        row(&P::txtDeviceType, "txtDeviceType", boxAt(1), {.toolTipText = "1215", .container = "fraDevice"}),
        plain<L, P>("lblDeviceTypeSlash", slashAt(1), {.caption = "/", .container = "fraDevice"}),
        row(&P::txtDeviceID, "txtDeviceID", secondBoxAt(1), {.toolTipText = "1216", .container = "fraDevice"}),
        plain<L, P>("lblFinalAssemblyNo", labelAt(2), {.tag = "1206", .caption = "Final Assembly No.:", .container = "fraDevice"}),
        row(&P::txtFinalAssemblyNo, "txtFinalAssemblyNo", wideBoxAt(2), {.toolTipText = "1224", .container = "fraDevice"}),
        plain<L, P>("lblTag", labelAt(3), {.tag = "1207", .caption = "Tag / Long Tag:", .container = "fraDevice"}),
        row(&P::txtTag, "txtTag", boxAt(3), {.toolTipText = "1217", .container = "fraDevice"}),
        plain<L, P>("lblTagSlash", slashAt(3), {.caption = "/", .container = "fraDevice"}),
        row(&P::txtLongTag, "txtLongTag", secondBoxAt(3), {.toolTipText = "1230", .container = "fraDevice"}),

        row(&P::fraTransducer, "fraTransducer", {100, 1800, 6200, 1650}, {.tag = "1202", .caption = "Transducer", .container = "fraContainer"}),
        plain<L, P>("lblUnits", labelAt(0), {.tag = "1208", .caption = "Units for Limits and Span:", .container = "fraTransducer"}),
        row(&P::txtUnitsForLimitsAndSpan, "txtUnitsForLimitsAndSpan", wideBoxAt(0), {.toolTipText = "1218", .container = "fraTransducer"}),
        plain<L, P>("lblLimits", labelAt(1), {.tag = "1209", .caption = "Lower Limit / Upper Limit:", .container = "fraTransducer"}),
        row(&P::txtLowerLimit, "txtLowerLimit", boxAt(1), {.toolTipText = "1219", .container = "fraTransducer"}),
        plain<L, P>("lblLimitsSlash", slashAt(1), {.caption = "/", .container = "fraTransducer"}),
        row(&P::txtUpperLimit, "txtUpperLimit", secondBoxAt(1), {.toolTipText = "1225", .container = "fraTransducer"}),
        plain<L, P>("lblMinimumSpan", labelAt(2), {.tag = "1210", .caption = "Minimum Span:", .container = "fraTransducer"}),
        row(&P::txtMiminumSpan, "txtMiminumSpan", boxAt(2), {.toolTipText = "1220", .container = "fraTransducer"}),
        plain<L, P>("lblSerialNumber", labelAt(3), {.tag = "1211", .caption = "Serial Number:", .container = "fraTransducer"}),
        row(&P::txtSerialNumber, "txtSerialNumber", wideBoxAt(3), {.toolTipText = "1221", .container = "fraTransducer"}),

        row(&P::fraRevision, "fraRevision", {100, 3500, 6200, 1000}, {.tag = "1203", .caption = "Revision Levels", .container = "fraContainer"}),
        plain<L, P>("lblSoftware", labelAt(0), {.tag = "1212", .caption = "Software / Hardware:", .container = "fraRevision"}),
        row(&P::txtSoftwareRevision, "txtSoftwareRevision", boxAt(0), {.toolTipText = "1223", .container = "fraRevision"}),
        plain<L, P>("lblSoftwareSlash", slashAt(0), {.caption = "/", .container = "fraRevision"}),
        row(&P::txtHardwareRevision, "txtHardwareRevision", secondBoxAt(0), {.toolTipText = "1222", .container = "fraRevision"}),
        plain<L, P>("lblDevice", labelAt(1), {.tag = "1213", .caption = "Device / Universal Commands:", .container = "fraRevision"}),
        row(&P::txtDeviceRevision, "txtDeviceRevision", boxAt(1), {.toolTipText = "1228", .container = "fraRevision"}),
        plain<L, P>("lblDeviceSlash", slashAt(1), {.caption = "/", .container = "fraRevision"}),
        row(&P::txtUniversalCommands, "txtUniversalCommands", secondBoxAt(1), {.toolTipText = "1226", .container = "fraRevision"}),

        row(&P::fraHart7, "fraHart7", {100, 4550, 6200, 1650}, {.tag = "1235", .caption = "Additional Device Information", .container = "fraContainer"}),
        plain<L, P>("lblMaxNoOfDeviceVariables", labelAt(0), {.tag = "1231", .caption = "Max. no. of Device Variables:", .container = "fraHart7"}),
        row(&P::txtMaxNoOfDeviceVariables, "txtMaxNoOfDeviceVariables", wideBoxAt(0), {.toolTipText = "1236", .container = "fraHart7"}),
        plain<L, P>("lblWriteProtectMode", labelAt(1), {.tag = "1234", .caption = "Write Protect Mode:", .container = "fraHart7"}),
        row(&P::txtWriteProtectMode, "txtWriteProtectMode", wideBoxAt(1), {.toolTipText = "1239", .container = "fraHart7"}),
        plain<L, P>("lblPrivateLableDistributorCode", labelAt(2), {.tag = "1232", .caption = "Private Lable Distributor Code:", .container = "fraHart7"}),
        row(&P::txtPrivateLableDistributorCode, "txtPrivateLableDistributorCode", wideBoxAt(2), {.toolTipText = "1238", .container = "fraHart7"}),
        plain<L, P>("lblDeviceProfile", labelAt(3), {.tag = "1233", .caption = "Device Profile:", .container = "fraHart7"}),
        row(&P::txtDeviceProfile, "txtDeviceProfile", wideBoxAt(3), {.toolTipText = "1237", .container = "fraHart7"}),

        row(&P::Image1, "Image1", {6400, 100, 2400, 3300}, {.container = "fraContainer"}),
        row(&P::txtComment, "txtComment", {6400, 3500, 2400, 1000}, {.toolTipText = "1227", .container = "fraContainer"}),
        row(&P::PicHARTLogo, "PicHARTLogo", {120, 4875, 2000, 600}),
        row(&P::PicHARTWirelessLogo, "PicHARTWirelessLogo", {120, 4955, 2610, 525}),
    };
    // This starting size agrees with the fraContainer row and with UserControl_Resize: 9000 - 100
    // = 8900 wide and 5800 - 100 - 945 - 100 = 4655 high.
    Move(0, 0, 9000, kHeight);
    kForm.build(*this);
    for (const auto& box : {txtLowerLimit, txtUpperLimit, txtMiminumSpan})
        box->setAlignment(1);
    txtComment->setMultiLine(true);
    txtComment->setScrollBars(2);
    PicHARTLogo->setPicture(ui::Picture::embedded("HARTLogo", 133, 40));
    PicHARTWirelessLogo->setPicture(ui::Picture::embedded("HARTWirelessLogo", 174, 35));
    // Both logos start at the same left edge and overlap. The wireless one stays hidden until
    // UserControl_Resize finds a HART 7 wireless device.
    PicHARTWirelessLogo->setVisible(false);
    addButtonBar();
}

// Needs m_objPlinthDtm, m_objParameterManager and the button bar, so Init calls it after takeDtm
// and takeManagers. The two ParameterChanged events differ: the plinth's carries no names and
// refills the whole page, the manager's carries a document of variables and updates just those.
void IdentControl::connectHandlers() {
    connectLockHandlers();
    connectHandler(m_objPlinthDtm->ParameterChanged, &IdentControl::m_objPlinthDtm_ParameterChanged);
    connectHandler(m_objParameterManager->ParameterChanged, &IdentControl::m_objParameterManager_ParameterChanged);
    connectHandler(buttonBar()->OK, &IdentControl::ButtonControl_OK);
    connectHandler(buttonBar()->Cancel, &IdentControl::ButtonControl_Cancel);
    connectHandler(buttonBar()->Help, &IdentControl::ButtonControl_Help);
    connectHandler(PicHARTLogo->MouseMove, &IdentControl::PicHARTLogo_MouseMove);
    connectHandler(Image1->MouseMove, &IdentControl::Image1_MouseMove);
    connectHandler(Resize, &IdentControl::UserControl_Resize);
}

// Every step runs inside one trap, so the first one that throws skips the rest and turns into a
// return value of false. The second parameter, the function call, is not used by this page.
bool IdentControl::Init(const std::string& invokeId, const std::string&, std::weak_ptr<com::Object> dtm) {
    os::Debugger::output("IdentControl --> IDtmActiveXControl_Init --> Start");
    const auto failure = com::trap([&] {
        beginInit();
        takeDtm(dtm);
        takeControlSupport(invokeId);
        createSchemaCache();
        createTableServer();
        takeManagers();
        lockDataSet();
        // The handlers are in place before the page is filled, so a resize raised when
        // FillIdentification sets the height already reaches UserControl_Resize.
        connectHandlers();
        setUpButtonBar(true, true, false, false, false);
        buttonBar()->ZOrder(0);
        applyEditableRule();
        localize();
        ShowDevicePicture();
        FillIdentification();
        // Covers all text boxes except the comment, whose lock and colour are set by
        // setFieldsEditable.
        LockIdentificationFields();
        buttonBar()->SetIndicator(false);
        buttonBar()->setVisible(true);
        fraRevision->ZOrder(0);
        txtComment->ZOrder(0);
        // Stands last so that it is reached only when each step before it has succeeded.
        controlOpened();
    });
    if (failure) {
        // A page that could not show the device must not pass for an open one.
        os::Debugger::output("IIdentControl --> IDtmActiveXControl_Error --> End" + failure->description());
        return false;
    }
    os::Debugger::output("IdentControl --> IDtmActiveXControl_Init --> End");
    return true;
}

// Takes the page down in order: help and controls first, then locks and buttons, and the
// references last, so that the earlier steps still run with the objects the page holds.
bool IdentControl::PrepareToRelease() {
    os::Debugger::output("IdentControl --> IDtmActiveXControl_PrepareToRelease --> Start");
    beginRelease();
    closeHelp();
    disableControls();
    controlReleased();
    giveBackLocks();
    releaseButtons();
    dropReferences();
    os::Debugger::output("IdentControl --> IDtmActiveXControl_PrepareToRelease --> End");
    return true;
}

// Just these two levels may edit; any other value, including an unknown one, gives a read-only
// page. m_objPlinthDtm_LockDataSet asks the same question.
bool IdentControl::admitsEditing(long level) const {
    return level == PandevDtm::FunctionManagerUserLevel::maintenance ||
           level == PandevDtm::FunctionManagerUserLevel::planningEngineer;
}

// Lock and colour change together so that the look of the box tells whether it takes input. The
// read-only colour is the one LockIdentificationFields gives the other boxes.
void IdentControl::setFieldsEditable(bool editable) {
    txtComment->setLocked(!editable);
    txtComment->setBackColor(editable ? ui::kColorWindowBackground : ui::kColorButtonFace);
}

// The flag is set for every user level, before the level is tested. Only the handling in PageBase
// is left out for users who cannot edit.
void IdentControl::m_objPlinthDtm_LockDataSet(const std::string& userName) {
    m_bDataSetIsLocked = true;
    // For other users the page is read-only anyway.
    if (admitsEditing(userLevel()))
        PageBase::m_objPlinthDtm_LockDataSet(userName);
}

// The raw value without placeholder or formatting. Text meant for a field goes through shown
// instead.
com::Variant IdentControl::value(const std::string& name) { return m_objParameterManager->GetParameterValue(name).held(); }

// Asks the parameter list each time and keeps no copy, so a refill works with the version that
// holds at that moment.
int IdentControl::hartVersion() {
    return m_objParameterManager->ParameterListManager()->GetInstanceofHARTVersion()->GetVersion();
}

std::string IdentControl::shown(const std::string& name, const PandevDtm::ValueFormat& format) {
    return PandevDtm::ShownParameterText(*m_objParameterManager->ParameterListManager(), name, format);
}

// Rounds numbers to two decimals, so 12.3456 becomes 12.35. A value that is not numeric is passed
// on as text, which keeps the conversion to double from being tried on it.
std::string IdentControl::limitText(const std::string& name) {
    return shown(name, [](const com::Variant& limit) {
        return com::IsNumeric(limit) ? com::CStr(com::Variant(com::Round(com::CDbl(limit), 2))) : com::CStr(limit);
    });
}

// Table 0 stands for no table and also covers a parameter the list does not know. In both cases
// the code itself is shown as text.
std::string IdentControl::CodeText(const std::string& name) {
    const auto parameter = m_objParameterManager->ParameterListManager()->GetParameterByName(name);
    const int32_t table = parameter ? parameter->tableCode() : 0;
    return shown(name, [&](const com::Variant& code) {
        return table != 0 ? PandevDtm::CodeTableText(*m_objTableServer, table, code) : com::CStr(code);
    });
}

std::string IdentControl::tableText(const std::string& name, int32_t table) {
    return shown(name, PandevDtm::CodeTableFormat(*m_objTableServer, table));
}

// One number carries two fields: bits 3 to 7 are the revision and bits 0 to 2 the signaling code.
// For 42 (0x2A), 42 & 0xF8 is 40 and 40 / 8 gives revision 5, while 42 & 7 gives code 2, which is
// looked up in kSignalingTable.
std::string IdentControl::HardwareRevisionText() {
    return shown("HARD_REV", [&](const com::Variant& revision) {
        const int32_t byte = com::CLng(revision);
        return com::CStr(com::Variant((byte & 0xF8) / 8)) + " - " + PandevDtm::CodeTableText(*m_objTableServer, kSignalingTable, com::Variant(byte & 7));
    });
}

// Returns the digits without a prefix. Callers add "0x" themselves, since the device type joins
// two of these results behind a single prefix.
std::string IdentControl::hexText(const std::string& name) {
    return shown(name, [](const com::Variant& number) { return com::Hex(com::CLng(number)); });
}

// Compares the name with each field's source and does nothing for a name the page does not show,
// so callers may pass any variable. A name can feed more than one box: MFR_ID sets the
// manufacturer and also takes part in the device type.
void IdentControl::ShowIdentificationValue(const std::string& name) {
    const bool hart7 = hartVersion() >= PandevDtm::HART7Wired;
    if (name == "MFR_ID") {
        txtManufacturer->setText(tableText(name, kManufacturerTable));
        // Before HART 7 the ID box repeats the number in MFR_ID. From HART 7 on it belongs to
        // MFR_ID_CODE, so MFR_ID must leave it alone.
        if (!hart7)
            txtManufacturerId->setText(shown(name));
    }
    // The placeholder is tested first because the prefix is added outside shown; without the test
    // an unread value would appear as "0x-/-".
    if (hart7 && name == "MFR_ID_CODE")
        txtManufacturerId->setText(PandevDtm::PlaceholderOf(value(name), origin(name)) ? shown(name) : "0x" + hexText(name));
    // From HART 7 on this box combines both parameters, so a change to either one has to redraw
    // it.
    if (name == "MFR_ID" || name == "MFR_DEVICE_TYP") {
        if (!hart7) {
            txtDeviceType->setText(shown("MFR_DEVICE_TYP"));
        } else {
            // Both halves must be known, otherwise the box would show a placeholder joined to half
            // a number. With MFR_ID 38 (0x26) and MFR_DEVICE_TYP 128 (0x80) the text is "0x2680".
            const bool known = !PandevDtm::PlaceholderOf(value("MFR_ID"), origin("MFR_ID")) &&
                               !PandevDtm::PlaceholderOf(value("MFR_DEVICE_TYP"), origin("MFR_DEVICE_TYP"));
            txtDeviceType->setText(known ? "0x" + hexText("MFR_ID") + hexText("MFR_DEVICE_TYP") : PandevDtm::kNoValueText);
        }
    }
    // Parameters shown without special formatting, paired with the member that holds their box.
    // Another field of this kind needs just a new pair here, plus its name in the lists of
    // FillIdentification.
    const std::pair<const char*, std::shared_ptr<ui::TextBox> IdentControl::*> plain[] = {
        {"DEVICE_ID_NUMBER", &IdentControl::txtDeviceID},         {"FINAL_ASSY_NUMBER", &IdentControl::txtFinalAssemblyNo},
        {"TAG", &IdentControl::txtTag},                           {"LONG_TAG", &IdentControl::txtLongTag},
        {"TRANSDUCER_SERIAL_NO", &IdentControl::txtSerialNumber}, {"SOFT_REV", &IdentControl::txtSoftwareRevision},
        {"TRANS_SPEC_REV", &IdentControl::txtDeviceRevision},     {"UNIV_CMD_REV", &IdentControl::txtUniversalCommands},
        {"MAX_NUM_DEV_VARIABLES", &IdentControl::txtMaxNoOfDeviceVariables}};
    // The names in the table differ from each other, so at most one box is set although the loop
    // does not stop at a match.
    for (const auto& [shownName, box] : plain)
        if (name == shownName)
            (this->*box)->setText(shown(name));
    // These names need a code table, rounding or bit splitting. ZEB_COMMENT is absent on purpose
    // of the callers: FillIdentification and ShowChangedVariable set the comment box themselves.
    if (name == "SENSOR_LIMITS_UNITS")
        txtUnitsForLimitsAndSpan->setText(tableText(name, kIdentControlUnitTable));
    else if (name == "LOWER_SENSOR_LIMIT")
        txtLowerLimit->setText(limitText(name));
    else if (name == "UPPER_SENSOR_LIMIT")
        txtUpperLimit->setText(limitText(name));
    else if (name == "MIN_SPAN")
        txtMiminumSpan->setText(limitText(name));
    else if (name == "HARD_REV")
        txtHardwareRevision->setText(HardwareRevisionText());
    else if (name == "WRITE_PROT_CODE")
        txtWriteProtectMode->setText(CodeText(name));
    else if (name == "PVT_LBL_DIST_CODE")
        txtPrivateLableDistributorCode->setText(CodeText(name));
    else if (name == "DEVICE_PROFILE")
        txtDeviceProfile->setText(CodeText(name));
}

// Goes together with value: PlaceholderOf needs both the value and its origin to decide whether a
// placeholder has to stand in.
PandevDtm::ValueOrigin IdentControl::origin(const std::string& name) {
    return PandevDtm::ShownOriginOf(*m_objParameterManager->ParameterListManager(), name);
}

// Runs from Init and again on each plinth ParameterChanged, so it must give the right page from
// any earlier state. The comment box is refilled from ZEB_COMMENT as well.
void IdentControl::FillIdentification() {
    const bool hart7 = hartVersion() >= PandevDtm::HART7Wired;
    for (const char* name : {"MFR_ID", "MFR_DEVICE_TYP", "DEVICE_ID_NUMBER", "FINAL_ASSY_NUMBER", "TAG", "LONG_TAG",
                             "SENSOR_LIMITS_UNITS", "LOWER_SENSOR_LIMIT", "UPPER_SENSOR_LIMIT", "MIN_SPAN",
                             "TRANSDUCER_SERIAL_NO", "HARD_REV", "SOFT_REV", "TRANS_SPEC_REV", "UNIV_CMD_REV"})
        ShowIdentificationValue(name);
    // Line ends become CR LF once: a comment saved from the box already has them.
    txtComment->setText(com::Replace(com::Replace(com::CStr(value("ZEB_COMMENT")), "\r\n", "\n"), "\n", "\r\n"));

    // Returns to the short layout before the version is looked at, so a page that showed the HART
    // 7 frame shrinks again if the device is no longer HART 7.
    fraHart7->setVisible(false);
    setHeight(kHeight);
    buttonBar()->setHeight(kBarHeight);
    if (!hart7) {
        // LONG_TAG is filled above but not listed here, so before HART 7 its absence does not make
        // the page count as incomplete.
        tellIfIncomplete({"MFR_ID", "MFR_DEVICE_TYP", "DEVICE_ID_NUMBER", "FINAL_ASSY_NUMBER", "TAG", "SENSOR_LIMITS_UNITS",
                          "LOWER_SENSOR_LIMIT", "UPPER_SENSOR_LIMIT", "MIN_SPAN", "TRANSDUCER_SERIAL_NO", "HARD_REV",
                          "SOFT_REV", "TRANS_SPEC_REV", "UNIV_CMD_REV"});
        return;
    }
    fraHart7->setVisible(true);
    // fraHart7 ends at 4550 + 1650 = 6200 inside the container. The short page gives the container
    // 4655, too little for it; this height gives 7650 - 100 - 945 - 100 = 6505.
    setHeight(kHart7Height);
    // These parameters are filled only from HART 7 on. MFR_ID_CODE supplies the manufacturer ID
    // box, which MFR_ID left untouched in the first loop.
    for (const char* name : {"MFR_ID_CODE", "MAX_NUM_DEV_VARIABLES", "WRITE_PROT_CODE", "PVT_LBL_DIST_CODE", "DEVICE_PROFILE"})
        ShowIdentificationValue(name);
    tellIfIncomplete({"MFR_ID", "MFR_ID_CODE", "MFR_DEVICE_TYP", "DEVICE_ID_NUMBER", "FINAL_ASSY_NUMBER", "TAG", "LONG_TAG",
                      "SENSOR_LIMITS_UNITS", "LOWER_SENSOR_LIMIT", "UPPER_SENSOR_LIMIT", "MIN_SPAN", "TRANSDUCER_SERIAL_NO",
                      "HARD_REV", "SOFT_REV", "TRANS_SPEC_REV", "UNIV_CMD_REV", "MAX_NUM_DEV_VARIABLES", "WRITE_PROT_CODE",
                      "PVT_LBL_DIST_CODE", "DEVICE_PROFILE"});
}

// The comment is taken from the variable itself. For other names the variable only says which
// field to redraw, and the value is read back from the parameter list.
void IdentControl::ShowChangedVariable(const std::shared_ptr<fdt::DtmVariable>& variable) {
    const std::string& name = variable->name();
    if (name == "ZEB_COMMENT") {
        txtComment->setText(com::CStr(PandevDtm::GetVariableValue(variable)));
        return;
    }
    // The list holds the changed value by now, with its origin.
    ShowIdentificationValue(name);
}

// Works on the type of control and not on a list of names, so a further text box on the form
// becomes read-only without a change here.
void IdentControl::LockIdentificationFields() {
    for (const auto& control : Controls()) {
        const auto box = std::dynamic_pointer_cast<ui::TextBox>(control);
        if (!box || box == txtComment)
            continue;
        box->setBackColor(ui::kColorButtonFace);
        box->setLocked(true);
    }
}

// The picture is an extra: the outer trap keeps a failure here from reaching Init, which would
// otherwise report that the page could not open.
void IdentControl::ShowDevicePicture() {
    com::trap([&] {
        PicHARTLogo->Move(PicHARTLogo->left(), PicHARTLogo->top(), 2000, 600);
        PicHARTWirelessLogo->Move(PicHARTWirelessLogo->left(), PicHARTWirelessLogo->top(), 2610, 525);
        PicHARTLogo->ZOrder(0);
        PicHARTWirelessLogo->ZOrder(0);
        const std::string folder = os::programFolder() + kMediaFolder;
        Image1->setStretch(true);
        // A value that does not convert and a file that does not load end in the same failure and
        // lead to the fallback. With MFR_ID 23 and MFR_DEVICE_TYP 5 the file sought is "23_5.jpg".
        const auto failure = com::trap([&] {
            Image1->setPicture(ui::LoadPicture(folder + com::CStr(com::Variant(com::CInt(value("MFR_ID")))) + "_" +
                                               com::CStr(com::Variant(com::CInt(value("MFR_DEVICE_TYP")))) + ".jpg"));
        });
        if (!failure)
            return;
        // Clears the image first, so that if the fallback cannot be loaded either, the place stays
        // empty and does not keep the picture of another device.
        Image1->setPicture(nullptr);
        com::trap([&] { Image1->setPicture(ui::LoadPicture(folder + kFallbackLogo)); });
    });
}

// The text is declared outside the trap, so an exception before the converter writes leaves it
// empty. The variable takes its type from the parameter manager and its value from the box as it
// stands.
std::string IdentControl::CommentVariablesDocument() {
    std::string text;
    com::trap([&] {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        document->DtmVariables()->Add(PandevDtm::CreateVariable(
            "ZEB_COMMENT", m_objParameterManager->GetParameterType("ZEB_COMMENT"), com::Variant(txtComment->text())));
        fdt::VariablesConverter converter;
        // A failed write may leave part of a document behind, so the text is emptied for the
        // caller.
        if (!converter.Write(document, text))
            text.clear();
    });
    return text;
}

// Gives an empty text when there is no manager or device type. Manufacturer 23, device type 5 and
// version "1.2" give "23_5_V1.2"; without version information the text ends in "_V".
std::string IdentControl::DeviceTypeToolTip() {
    if (!m_objParameterManager)
        return {};
    const auto type = m_objParameterManager->deviceType();
    if (!type)
        return {};
    const auto version = type->VersionInformation();
    return com::CStr(com::Variant(type->manufacturerId())) + "_" + com::CStr(com::Variant(type->deviceTypeId())) +
           "_V" + (version ? version->version() : std::string());
}

void IdentControl::m_objPlinthDtm_ParameterChanged() { FillIdentification(); }

// A list that cannot be read changes no field. The schema cache used for reading is created in
// Init before this handler is connected.
void IdentControl::m_objParameterManager_ParameterChanged(std::string& parameterList) {
    std::shared_ptr<fdt::VariablesDocument> document;
    fdt::VariablesConverter converter;
    if (!converter.Read(parameterList, document, m_objSchemaCache))
        return;
    for (const auto& variable : *document->DtmVariables())
        if (variable)
            ShowChangedVariable(variable);
}

// Applies before asking to close, while the box and the manager are still in use. The document
// holds ZEB_COMMENT alone, so the fields that are only displayed are not written back.
void IdentControl::ButtonControl_OK() {
    m_objParameterManager->ApplyConfigData(CommentVariablesDocument());
    closeRequest();
}

// The edited comment is dropped by not applying it; there is nothing to restore, because typing
// changes the box and not the data set.
void IdentControl::ButtonControl_Cancel() { closeRequest(); }

void IdentControl::ButtonControl_Help() { showHelp(kHelpContextId); }

// The text is built at each mouse move, so it follows the device type without an event of its own.
// Image1 does the same.
void IdentControl::PicHARTLogo_MouseMove(int16_t, int16_t, float, float) { PicHARTLogo->setToolTipText(DeviceTypeToolTip()); }

void IdentControl::Image1_MouseMove(int16_t, int16_t, float, float) { Image1->setToolTipText(DeviceTypeToolTip()); }

// Lays out the container, then the button bar, then the logos, as each step reads sizes or
// positions settled before it.
void IdentControl::UserControl_Resize() {
    const float w = width();
    const float h = height();
    const float bar = buttonBar()->height();
    // The limits at zero keep the size from going negative when the page is smaller than its
    // margins and bar.
    fraContainer->Move(fraContainer->left(), fraContainer->top(), std::max(0.0f, w - 100),
                       std::max(0.0f, h - 100 - bar - 100));
    // At a width of 9000 the comment and picture get left = 9000 - 100 - 2400 - 100 = 6400, their
    // place in the form table, and the frames a width of 9000 - 100 - 2400 - 200 = 6300. At or
    // below the limit they keep the places they last had.
    if (w - 100 > kWideInnerWidth) {
        txtComment->setLeft(w - 100 - txtComment->width() - 100);
        Image1->setLeft(w - 100 - Image1->width() - 100);
        for (const auto& frame : {fraDevice, fraTransducer, fraRevision, fraHart7})
            frame->setWidth(w - 100 - Image1->width() - 200);
    }
    // Height comes before width in this call. It has to precede the logo code, which reads the
    // bar's new width and top.
    buttonBar()->SetSize(h, w);
    // The manager is tested first because hartVersion uses it without a check. Wired HART 7 does
    // not count here and shows the standard logo.
    const bool wireless = m_objParameterManager && hartVersion() == PandevDtm::HART7Wireless;
    if (buttonBar()->width() < kLogoBarWidth) {
        PicHARTLogo->setVisible(false);
        return;
    }
    if (wireless) {
        // The logos are placed from the top of the bar, so they follow it as the page grows. With
        // a bar of 945 at the foot of a page 5800 high, the top is 4855, which gives 4955 here and
        // 4875 for the standard logo, as in the form table.
        PicHARTWirelessLogo->Move(120, buttonBar()->top() + 100);
        PicHARTWirelessLogo->setVisible(true);
        PicHARTLogo->setVisible(false);
    } else {
        PicHARTLogo->setTop(buttonBar()->top() + 20);
        PicHARTLogo->setVisible(true);
    }
}

} // namespace PandevControls
