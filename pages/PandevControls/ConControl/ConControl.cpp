/*
 * Lays out the device configuration form, fills its fields from the data set and keeps what the
 * user typed apart from values that arrive while the form is open. create builds the controls and
 * connects their events; Init must then supply the DTM's services before a value can be shown.
 * GetLatestValues loads the whole form, ShowVariables follows single changes, and both ask
 * typedInto before they replace an entry. That answer rests on the change marks and on the texts
 * recorded by shown, so code that sets a field has to keep both in step. PrepareToRelease offers
 * unapplied entries for writing and then drops the connections and services.
 */
#include "PandevControls/ConControl/ConControl.h"

#include "PandevControls/MiscControl/MiscControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "PandevControls/common/FormLayout.h"
#include "PandevControls/common/WriteEnds.h"
#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "common/Localization.h"
#include "common/ValueTexts.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ShownValue.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/HARTVersion.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/CharacterCodeConverter.h"
#include "fdt/VariablesDocument.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/ComboBox.h"
#include "ui/DatePicker.h"
#include "ui/Font.h"
#include "ui/Frame.h"
#include "ui/Label.h"
#include "ui/MonthView.h"
#include "ui/TextBox.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"
#include "os/Locale.h"
#include "os/Paths.h"

#include <utility>

namespace PandevControls {

namespace {

// Names the form as the source in the errors that com::required raises when a service is missing.
constexpr const char* kConControlSource = "ConControl";
// Table numbers for GetTable. The unit table fills two lists, the primary variable's unit and the
// range unit.
constexpr int32_t kUnitTableId = 2;
constexpr int32_t kTransferFunctionTableId = 3;
constexpr int32_t kSIUnitsTableId = 54;
constexpr int16_t kPointToPointText = 1160;
constexpr int16_t kConControlNotWrittenText = 1614;
constexpr int16_t kMultidropText = 1161;
// Transfer-function codes above this one are the device's own and shown as "-/-" on refill.
constexpr int16_t kConControlLastStandardTransferFunction = 240;
// Stands for a value the device never gave. It is also the first line of the country list, so
// index 0 there means no country.
constexpr const char* kConControlPlaceholder = "-/-";
constexpr const char* kNeverSetDate = "00-00-0000";
constexpr const char* kNeverSetTime = "00:00:00";
constexpr const char* kClockNotClassified = "Clock Flag is Not Classified";
constexpr int32_t kInactiveBorder = ui::systemColor(11);


constexpr float kConControlBoxHeight = 288;
constexpr float kListHeight = 315;
constexpr float kPickerHeight = 375;
constexpr float kConControlLabelHeight = 255;
Bounds labelAt(float left, float top, float width = 1700) { return {left, top, width, kConControlLabelHeight}; }

// A clock value never read is held as "-/-", no date: the picker then holds none either.
void showClockValue(ui::DatePicker& picker, const com::Variant& value) {
    if (value.type() == com::VarType::String && controls::IsPlaceholderText(com::Trim(value.toString())))
        return picker.clearValue(kConControlPlaceholder);
    picker.setValue(com::CDate(value));
}

// Null and empty are tested first, so CStr only meets a variant that holds something. A held text
// of no characters counts as never set too.
bool isNeverSet(const com::Variant& value) {
    return value.isNull() || value.isEmpty() || com::CStr(value).empty();
}

// What a field shows: a box's text, a list's chosen line.
std::string shownText(const ui::Control& field) {
    if (const auto* box = dynamic_cast<const ui::TextBox*>(&field))
        return box->text();
    if (const auto* list = dynamic_cast<const ui::ComboBox*>(&field))
        return list->text();
    // A control that is neither box nor list yields an empty text, so comparing two of its texts
    // finds no difference. For a date picker typedInto therefore rests on the change mark alone.
    return {};
}

} // namespace

// The order matters: connectHandlers reads the controls that build creates, and it calls
// shared_from_this, which needs the form to be held by a shared_ptr already. For that reason
// neither step can move into the constructor.
std::shared_ptr<ConControl> ConControl::create() {
    auto form = std::make_shared<ConControl>();
    form->build();
    form->connectHandlers();
    return form;
}

// Creates the controls from the layout table and then sets what the table does not carry: list
// styles, length limits, alignment and the time format. No value is shown yet; that waits for
// Init.
void ConControl::build() {
    using L = ui::Label;
    using P = ConControl;
    // The table is static, so it is set up once and serves each later form; it holds member
    // pointers, not controls. A row entry binds its control to a member, while a plain entry has
    // only a name and must be looked up through Controls. Each frame stands ahead of the entries
    // that name it as container.
    static const FormLayout<ConControl> kForm = {
        row(&P::Frame5, "Frame5", {0, 0, 8532, 4455}),
        row(&P::Frame1, "Frame1", {0, 0, 8415, 1392}, {.tag = "1101", .caption = "Device / Bus", .container = "Frame5"}),
        plain<L, P>("lblMessage", labelAt(156, 300), {.tag = "1104", .caption = "Process Point:", .container = "Frame1"}),
        row(&P::txtMessage, "txtMessage", {1920, 300, 3375, kConControlBoxHeight}, {.toolTipText = "1117", .container = "Frame1"}),
        plain<L, P>("lblLongTag", labelAt(150, 650), {.caption = "Long Tag", .container = "Frame1"}),
        row(&P::txtLongTag, "txtLongTag", {1920, 650, 3375, kConControlBoxHeight}, {.toolTipText = "1230", .container = "Frame1"}),
        plain<L, P>("lblDescriptor", labelAt(156, 996), {.tag = "1105", .caption = "Plant Identifier:", .container = "Frame1"}),
        row(&P::txtDescriptor, "txtDescriptor", {1920, 1000, 1335, kConControlBoxHeight}, {.toolTipText = "1118", .container = "Frame1"}),
        plain<L, P>("lblTransducerSerialNo", labelAt(5490, 300), {.tag = "1107", .caption = "Transducer Serial No.:", .container = "Frame1"}),
        row(&P::txtTransducerSerialNo, "txtTransducerSerialNo", {7290, 300, 1005, kConControlBoxHeight}, {.toolTipText = "1120", .container = "Frame1"}),
        plain<L, P>("lblFinalAssemblyNo", labelAt(5496, 648), {.tag = "1106", .caption = "Final Assembly No.:", .container = "Frame1"}),
        row(&P::txtFinalAssemblyNo, "txtFinalAssemblyNo", {7290, 600, 1005, kConControlBoxHeight}, {.toolTipText = "1119", .container = "Frame1"}),

        row(&P::Frame2, "Frame2", {0, 1440, 4065, 2970}, {.tag = "1102", .caption = "Primary Variable PV", .container = "Frame5"}),
        plain<L, P>("lblPVUnit", labelAt(156, 300), {.tag = "1114", .caption = "Primary Variable Unit:", .container = "Frame2"}),
        row(&P::cmbPVUnit, "cmbPVUnit", {1900, 300, 1815, kListHeight}, {.toolTipText = "1123", .container = "Frame2"}),
        plain<L, P>("lblRangeUnit", labelAt(156, 648), {.tag = "1110", .caption = "Range Unit", .container = "Frame2"}),
        row(&P::cmbRangeUnit, "cmbRangeUnit", {1900, 650, 1815, kListHeight}, {.toolTipText = "1127", .container = "Frame2"}),
        plain<L, P>("lblLowerRange", labelAt(156, 996), {.tag = "1111", .caption = "Lower Range Value:", .container = "Frame2"}),
        row(&P::txtLowerRange, "txtLowerRange", {1900, 1000, 1575, kConControlBoxHeight}, {.toolTipText = "1124", .container = "Frame2"}),
        plain<L, P>("lblUpperRange", labelAt(156, 1356), {.tag = "1112", .caption = "Upper Range Value:", .container = "Frame2"}),
        row(&P::txtUpperRange, "txtUpperRange", {1900, 1350, 1575, kConControlBoxHeight}, {.toolTipText = "1125", .container = "Frame2"}),
        plain<L, P>("lblTransferFunction", labelAt(156, 1704), {.tag = "1113", .caption = "Transfer Function:", .container = "Frame2"}),
        row(&P::cmbTransferFunction, "cmbTransferFunction", {1900, 1700, 1815, kListHeight}, {.toolTipText = "1126", .container = "Frame2"}),
        plain<L, P>("lblDamping", labelAt(156, 2052), {.tag = "1115", .caption = "Damping[s]:", .container = "Frame2"}),
        row(&P::txtDamping, "txtDamping", {1900, 2050, 1575, kConControlBoxHeight}, {.toolTipText = "1128", .container = "Frame2"}),
        row(&P::LblHART_ReadOnly, "LblHART_ReadOnly", labelAt(156, 2520), {.caption = "HART Read Only", .container = "Frame2"}),
        row(&P::ChkBox_HARTReadOnly, "ChkBox_HARTReadOnly", {1920, 2400, 255, kConControlBoxHeight}, {.container = "Frame2"}),

        row(&P::Frame3, "Frame3", {4143, 1440, 4272, 1050}, {.tag = "1103", .caption = "Communication", .container = "Frame5"}),
        plain<L, P>("lblPollingAddress", labelAt(120, 300, 1250), {.tag = "1109", .caption = "Polling Address:", .container = "Frame3"}),
        row(&P::txtPollingAddress, "txtPollingAddress", {1410, 300, 345, kConControlBoxHeight}, {.toolTipText = "1122", .container = "Frame3"}),
        row(&P::txtPollingState, "txtPollingState", {1920, 300, 2250, kConControlBoxHeight}, {.toolTipText = "1168", .container = "Frame3"}),
        plain<L, P>("lblTag", labelAt(120, 648), {.tag = "1108", .caption = "Bus Identifier:", .container = "Frame3"}),
        row(&P::txtTag, "txtTag", {1920, 650, 1395, kConControlBoxHeight}, {.toolTipText = "1121", .container = "Frame3"}),

        row(&P::Frame4, "Frame4", {4200, 2520, 4212, 1452}, {.container = "Frame5"}),
        plain<L, P>("lblDate", labelAt(405, 240), {.tag = "1116", .caption = "Date of Last Change:", .container = "Frame4"}),
        row(&P::cmbDate, "cmbDate", {2640, 240, 1395, kListHeight}, {.toolTipText = "1129", .container = "Frame4"}),
        plain<L, P>("lblConfigChangeCounter", labelAt(660, 600), {.tag = "1165", .caption = "Config Change Counter:", .container = "Frame4"}),
        row(&P::txtConfigChangeCounter, "txtConfigChangeCounter", {2640, 600, 612, kConControlBoxHeight}, {.toolTipText = "1167", .container = "Frame4"}),
        row(&P::statusList, "statusList", {0, 1080, 4152, kListHeight}, {.toolTipText = "1166", .container = "Frame4"}),
        row(&P::MonthView1, "MonthView1", {5208, 1080, 3075, 2370}, {.toolTipText = "1129", .container = "Frame5"}),

        row(&P::FrRealTimeClock, "FrRealTimeClock", {0, 4440, 8532, 2055}, {.tag = "1169", .caption = "Country Code, Time, SI Units settings "}),
        plain<L, P>("lblCountryCode", labelAt(120, 360), {.tag = "1170", .caption = "Country Code:", .container = "FrRealTimeClock"}),
        row(&P::CmbCountryCode, "CmbCountryCode", {1800, 360, 2265, kListHeight}, {.toolTipText = "1171", .container = "FrRealTimeClock"}),
        plain<L, P>("lblSIUnits", labelAt(4200, 360), {.tag = "1172", .caption = "SI Units Only:", .container = "FrRealTimeClock"}),
        row(&P::CmbSIUnits, "CmbSIUnits", {5880, 360, 2445, kListHeight}, {.toolTipText = "1173", .container = "FrRealTimeClock"}),
        plain<L, P>("lblRealDate", labelAt(120, 675), {.tag = "1174", .caption = "Current date as estimated by device:", .container = "FrRealTimeClock"}),
        row(&P::DTPRealDate, "DTPRealDate", {1800, 720, 2295, kPickerHeight}, {.toolTipText = "1175", .container = "FrRealTimeClock"}),
        plain<L, P>("lblRealTime", labelAt(4200, 675), {.tag = "1176", .caption = "Current time as estimated by device:", .container = "FrRealTimeClock"}),
        row(&P::DTPRealTime, "DTPRealTime", {5880, 720, 1935, kPickerHeight}, {.toolTipText = "1177", .container = "FrRealTimeClock"}),
        plain<L, P>("lblDateClockLastSet", labelAt(120, 1200), {.tag = "1178", .caption = "Date of Last Clock Set:", .container = "FrRealTimeClock"}),
        row(&P::lblDateofLastSet, "lblDateofLastSet", labelAt(1830, 1200), {.toolTipText = "1179", .container = "FrRealTimeClock"}),
        plain<L, P>("lblTimeClockLastSet", labelAt(4200, 1200), {.tag = "1180", .caption = "Time of Last Clock Set:", .container = "FrRealTimeClock"}),
        row(&P::lblTimeoflastset, "lblTimeoflastset", labelAt(5910, 1200), {.toolTipText = "1181", .container = "FrRealTimeClock"}),
        plain<L, P>("lblClockType", labelAt(120, 1560), {.tag = "1182", .caption = "Clock Type:", .container = "FrRealTimeClock"}),
        row(&P::lblRTCFlagStatus, "lblRTCFlagStatus", labelAt(1800, 1560, 4000), {.caption = "-/-", .toolTipText = "1183", .container = "FrRealTimeClock"}),
    };
    Move(0, 0, kFormWidth, kFormHeight);
    kForm.build(*this);
    Frame5->setBorderStyle(0);
    Frame4->setBorderStyle(0);
    // With the drop-down list style the user can choose a line but not type free text, so an entry
    // in these lists is one of the lines the form put there.
    for (const auto& list : {cmbPVUnit, cmbRangeUnit, cmbTransferFunction, cmbDate, statusList, CmbCountryCode, CmbSIUnits})
        list->setStyle(ui::ComboBox::kDropdownList);
    // Locked against the user only; AddStatusLine still adds lines and moves the selection from
    // code.
    statusList->setLocked(true);
    statusList->setBackColor(ui::kColorButtonFace);
    // HART fixes the message at 32 characters, the descriptor at 16 and the tag at 8, so the boxes
    // stop the typing at those lengths.
    txtMessage->setMaxLength(32);
    txtDescriptor->setMaxLength(16);
    txtTransducerSerialNo->setMaxLength(24);
    txtFinalAssemblyNo->setMaxLength(24);
    txtTag->setMaxLength(8);
    // The device holds 32 characters of long tag; a longer one would be cut on its way there.
    txtLongTag->setMaxLength(32);
    for (const auto& box : {txtLowerRange, txtUpperRange, txtDamping, txtPollingAddress})
        box->setAlignment(1);
    // These two labels are plain entries of the layout without a member, so they are found by
    // name. Renaming one in the table without changing it here would leave the cast with a null
    // pointer.
    for (const char* name : {"lblDate", "lblConfigChangeCounter"}) {
        const auto label = std::dynamic_pointer_cast<ui::Label>(Controls().Item(name));
        label->setAlignment(1);
        label->setAutoSize(true);
    }
    // The custom format string counts only while the picker is in custom mode, so both settings
    // belong together. HH gives the 24-hour clock: five past two in the afternoon reads 14:05:00.
    DTPRealTime->setFormat(ui::DatePicker::kFormatCustom);
    DTPRealTime->setCustomFormat("HH:mm:ss");
}

// Event and handler parameters are deduced as two separate packs, so a handler need not repeat the
// event's exact parameter types. The connection is kept in m_connections, which PrepareToRelease
// clears, and the predicate reports a form already released so that a late event can be held back
// from it.
template <class... Args, class... Params>
void ConControl::connectHandler(com::Event<Args...>& event, void (ConControl::*handler)(Params...)) {
    m_connections.push_back(com::connectWeakly(event, std::static_pointer_cast<ConControl>(shared_from_this()), handler,
                                               [](const ConControl& form) { return form.m_bReleased; }));
}

// Connects each event to its handler once per form; create is the caller, after build. A control
// added to the layout stays silent until it gets its line here.
void ConControl::connectHandlers() {
    using C = ConControl;
    connectHandler(txtTag->KeyPress, &C::txtTag_KeyPress);
    connectHandler(txtMessage->KeyPress, &C::txtMessage_KeyPress);
    connectHandler(txtDescriptor->KeyPress, &C::txtDescriptor_KeyPress);
    connectHandler(txtFinalAssemblyNo->KeyPress, &C::txtFinalAssemblyNo_KeyPress);
    connectHandler(txtTransducerSerialNo->KeyPress, &C::txtTransducerSerialNo_KeyPress);
    connectHandler(txtLowerRange->KeyPress, &C::txtLowerRange_KeyPress);
    connectHandler(txtUpperRange->KeyPress, &C::txtUpperRange_KeyPress);
    connectHandler(txtDamping->KeyPress, &C::txtDamping_KeyPress);
    connectHandler(txtTag->Validate, &C::txtTag_Validate);
    connectHandler(txtMessage->Validate, &C::txtMessage_Validate);
    connectHandler(txtDescriptor->Validate, &C::txtDescriptor_Validate);
    connectHandler(txtLongTag->Validate, &C::txtLongTag_Validate);
    connectHandler(txtFinalAssemblyNo->Validate, &C::txtFinalAssemblyNo_Validate);
    connectHandler(txtTransducerSerialNo->Validate, &C::txtTransducerSerialNo_Validate);
    connectHandler(txtLowerRange->Validate, &C::txtLowerRange_Validate);
    connectHandler(txtUpperRange->Validate, &C::txtUpperRange_Validate);
    connectHandler(txtDamping->Validate, &C::txtDamping_Validate);
    connectHandler(cmbPVUnit->Validate, &C::cmbPVUnit_Validate);
    connectHandler(cmbRangeUnit->Validate, &C::cmbRangeUnit_Validate);
    connectHandler(cmbTransferFunction->Validate, &C::cmbTransferFunction_Validate);
    connectHandler(CmbCountryCode->Validate, &C::CmbCountryCode_Validate);
    connectHandler(CmbSIUnits->Validate, &C::CmbSIUnits_Validate);
    connectHandler(cmbDate->DropDown, &C::cmbDate_DropDown);
    connectHandler(MonthView1->DateClick, &C::MonthView1_DateClick);
    connectHandler(MonthView1->LostFocus, &C::MonthView1_LostFocus);
    connectHandler(DTPRealDate->Change, &C::DTPRealDate_Change);
    connectHandler(DTPRealTime->Change, &C::DTPRealTime_Change);
    connectHandler(ChkBox_HARTReadOnly->Click, &C::ChkBox_HARTReadOnly_Click);
    connectHandler(Resize, &C::UserControl_Resize);
}

// Takes the services from the DTM, fills the form and sets which controls can be seen and used. A
// missing DTM or kernel raises to the host, whereas a failure in the later steps is logged and
// answered with false. Members set before such a failure stay set, which is why PrepareToRelease
// tests for the ones it needs.
bool ConControl::Init(const std::string&, const std::string&, std::weak_ptr<com::Object> dtm) {
    os::Debugger::output("ConControl --> IDtmActiveXControl_Init --> Start");
    m_bReleased = false;
    // Outside the trap: a form without its DTM is the host's failure.
    const auto main = com::required(std::dynamic_pointer_cast<PandevDtm::Main>(dtm.lock()), kConControlSource,
                                    "The form was given no DTM");
    m_objDtm = main;
    m_objPlinthDtm = com::required(main->DtmKernel(), kConControlSource, "The DTM has no kernel");
    m_objResourceServer = m_objPlinthDtm->ResourceServer();
    const auto failure = com::trap([&] {
        // The path has to be in place before LocalizeControls and text use it to fetch texts.
        m_sResourcesPath = os::programFolder() + "\\PandevResources";
        m_objParameterManager = com::required(
            std::dynamic_pointer_cast<PandevDtm::ParameterManager>(m_objPlinthDtm->ParameterManager()), kConControlSource,
            "The DTM has no parameter manager");
        m_objFunctionManager = com::required(
            std::dynamic_pointer_cast<PandevDtm::FunctionManager>(m_objPlinthDtm->FunctionManager()), kConControlSource,
            "The DTM has no function manager");
        // Any state at or above the threshold counts as online. The flag decides later whether
        // closing writes to the device or to the data set, and whether the read-only box can be
        // used.
        m_bCommunicationIsSet = m_objPlinthDtm->State() >= kCommunicationSetState;
        m_objUserMessageService = m_objPlinthDtm->UserMessageService();
        // Each form has its own table server. It must be initialised before GetLatestValues, which
        // draws the unit, transfer function and SI unit lists from it.
        m_objTables = std::make_shared<PandevTables::Server>();
        m_objTables->Initialize(m_objResourceServer);

        // Box and label start hidden and appear only when three conditions meet: SIL mode is
        // enabled, the user level is neither observer nor operator, and IsParentQX512 holds. An
        // operator therefore does not see them even where the other two are met.
        ChkBox_HARTReadOnly->setVisible(false);
        LblHART_ReadOnly->setVisible(false);
        if (m_objParameterManager->bEnableSilMode) {
            const long level = m_objFunctionManager->userLevel();
            const bool mayChooseMode = level != PandevDtm::FunctionManagerUserLevel::observer &&
                                       level != PandevDtm::FunctionManagerUserLevel::operator_;
            if (mayChooseMode && m_objParameterManager->IsParentQX512()) {
                ChkBox_HARTReadOnly->setVisible(true);
                LblHART_ReadOnly->setVisible(true);
            }
            os::Debugger::output("ConControl--> config control init step1");
        }

        controls::LocalizeControls(*this, m_objResourceServer, m_sResourcesPath);
        GetLatestValues();
        // Emptied before the last status lines are added, so that initialising the form again does
        // not list them twice.
        statusList->Clear();

        if (m_bCommunicationIsSet) {
            ShowLastStatusInformation();
            os::Debugger::output("ConControl--> config control init step2");
            if (m_objParameterManager->bEnableSilMode) {
                // Runs after GetLatestValues because it overrides the tick that was just set from
                // the stored value: while SIL mode is on, the box shows checked whatever
                // HART_READ_ONLY_MODE holds. The fields are disabled rather than locked, so
                // SetEditableMode, which only unlocks boxes and lists, does not open those again.
                if (m_objParameterManager->IsSILMode()) {
                    for (const auto& field : std::initializer_list<std::shared_ptr<ui::Control>>{
                             cmbPVUnit, cmbRangeUnit, cmbDate, cmbTransferFunction, txtDamping, txtDescriptor,
                             txtFinalAssemblyNo, txtLongTag, txtLowerRange, txtMessage, txtPollingAddress, txtTag,
                             txtUpperRange, txtConfigChangeCounter, txtPollingState, txtTransducerSerialNo,
                             CmbCountryCode, DTPRealDate, CmbSIUnits, DTPRealTime})
                        field->setEnabled(false);
                    ChkBox_HARTReadOnly->setValue(ui::CheckBox::kChecked);
                }
                // Online the box is a display of the mode, not a way to change it, whether SIL
                // mode is on or off.
                ChkBox_HARTReadOnly->setEnabled(false);
            }
            os::Debugger::output("ConControl--> config control init step3");
        }

        // Address and state are shown but not edited on this form. SetEditableMode leaves the
        // address out for the same reason.
        for (const auto& box : {txtPollingAddress, txtPollingState}) {
            box->setBackColor(kInactiveBorder);
            box->setLocked(true);
        }
        txtConfigChangeCounter->setLocked(true);
        txtConfigChangeCounter->setBackColor(ui::kColorButtonFace);
        for (const auto& box : {txtFinalAssemblyNo, txtTransducerSerialNo}) {
            box->setLocked(false);
            box->setBackColor(ui::kColorWindowBackground);
        }

        MonthView1->setVisible(false);
        // Starts over with no closing recorded, so PrepareToRelease will ask about unapplied
        // entries unless the host stores another kind.
        m_closeKind = CloseKind::None;

        // The clock frame exists for HART 7 and later only, and the form's height follows it. With
        // the layout's sizes that is 2055 + 4455 + 20 = 6530 with the frame and 4455 without it.
        if (isHart7()) {
            setHeight(FrRealTimeClock->height() + Frame5->height() + 20);
            FrRealTimeClock->setVisible(true);
        } else {
            setHeight(Frame5->height());
            FrRealTimeClock->setVisible(false);
        }
    });
    if (failure) {
        os::Debugger::output("ConControl --> IDtmActiveXControl_Init --> Error " + failure->description());
        return false;
    }
    os::Debugger::output("ConControl --> IDtmActiveXControl_Init --> End");
    return true;
}

// Compares with at least, so later versions get the HART 7 fields as well. The version is asked
// anew on each call and needs the parameter manager, so it cannot be called before Init or after
// the release.
bool ConControl::isHart7() {
    return m_objParameterManager->ParameterListManager()->GetInstanceofHARTVersion()->GetVersion() >=
           PandevDtm::HART7Wired;
}

// Gives the value as the data set holds it, without saying whether the device ever supplied it.
// Where that matters, neverRead has to be asked as well.
com::Variant ConControl::value(const std::string& name) { return m_objParameterManager->GetParameterValue(name).held(); }

std::string ConControl::storedText(const std::string& name) {
    return PandevDtm::ShownParameterText(*m_objParameterManager->ParameterListManager(), name);
}

// Judges by the value's origin, not by the value: a data set can hold 0 for a parameter nobody has
// read, and that 0 looks the same as a real one.
bool ConControl::neverRead(const std::string& name) {
    return !PandevDtm::ShownOriginOf(*m_objParameterManager->ParameterListManager(), name).hasValue();
}

bool ConControl::noEntry(const ui::Control& field, const std::string& name) {
    return IsNoEntry(field, !neverRead(name));
}

// Answers with an empty text while there is no resource server, so it can be called before Init
// and after the release.
std::string ConControl::text(int16_t id) const {
    return m_objResourceServer ? m_objResourceServer->GetText(id, m_sResourcesPath) : std::string();
}

// The link box belongs to another tab, which may not be attached. Callers have to test for null
// before they use the box.
std::shared_ptr<ui::TextBox> ConControl::documentLinkBox() const {
    return m_objDocumentLinkTab ? m_objDocumentLinkTab->DocumentLinkBox() : nullptr;
}

// Loaded on first use and then kept, so refilling the lists does not fetch the table again. Needs
// the table server that Init creates.
const std::shared_ptr<ConControl::TableEntries>& ConControl::UnitTable() {
    if (!m_colUnitTable)
        m_colUnitTable = m_objTables->GetTable(kUnitTableId);
    return m_colUnitTable;
}

const std::shared_ptr<ConControl::TableEntries>& ConControl::TransferFunctionTable() {
    if (!m_colTransferFunctionTable)
        m_colTransferFunctionTable = m_objTables->GetTable(kTransferFunctionTableId);
    return m_colTransferFunctionTable;
}

const std::shared_ptr<ConControl::TableEntries>& ConControl::SIUnitsTable() {
    if (!m_colSIUnitsTable)
        m_colSIUnitsTable = m_objTables->GetTable(kSIUnitsTableId);
    return m_colSIUnitsTable;
}

// Does two jobs: it returns the list of countries, filled once and then reused, and it sets
// m_objCountryTable, which countryNameOf and selectCountry depend on. It must therefore have run
// before a country code is shown.
const com::Collection<fdt::CountryCodeTable::Country>& ConControl::CountryList() {
    m_objCountryTable = std::make_shared<fdt::CountryCodeTable>();
    if (!m_colCountryList) {
        m_colCountryList = std::make_shared<com::Collection<fdt::CountryCodeTable::Country>>();
        m_objCountryTable->fillCountryList(*m_colCountryList);
    }
    return *m_colCountryList;
}

// Reads the code as four decimal digits, two for each character: 6869 splits into 68 and 69, the
// converter turns each into a letter, and the pair is looked up in the country table. An empty
// result means the code has no such form or names no country.
std::string ConControl::countryNameOf(int16_t code) {
    const std::string digits = com::Trim(com::CStr(com::Variant(code)));
    // Both tests are needed. The length turns away 0 and five-digit codes, but -123 is also four
    // characters long and is caught only by the sign.
    if (digits.size() != 4 || code < 1)
        return {};
    const std::string letters = m_objLetterCoder->character(com::CInt(com::Variant(digits.substr(0, 2)))) +
                                m_objLetterCoder->character(com::CInt(com::Variant(digits.substr(2, 2))));
    return m_objCountryTable->countryName(letters);
}

// Chooses the line for a code in a list that is already filled: the country's name, "-/-" for a
// code never read, or an extra line with the bare number. It needs the converter and the country
// table for a four-digit code, so callers create both first.
void ConControl::selectCountry(int16_t code) {
    // The number line of the previous code goes first, so the list holds at most one. It was
    // appended last, so removing it does not shift the country lines.
    if (m_countryNumberLine) {
        CmbCountryCode->RemoveItem(*m_countryNumberLine);
        m_countryNumberLine.reset();
    }
    const std::string name = countryNameOf(code);
    // The name is translated back and checked against the filled list, so the text is set only if
    // the list has a line for it.
    if (!name.empty() && m_colCountryList && m_colCountryList->Exists(m_objCountryTable->countryCode(name))) {
        CmbCountryCode->setText(name);
        return;
    }
    // A code never read is "-/-"; one the device gave that names no country is shown as its number
    // on a line of its own, which stands for that code: "-/-" would say the device gave none, and
    // a country's line would be written in its place.
    if (neverRead("COUNTRY_CODE")) {
        CmbCountryCode->setListIndex(0);
        return;
    }
    CmbCountryCode->AddItem(std::to_string(code));
    // The new line is the last one. With "-/-" and three countries the count is now 5, so the
    // index kept is 4.
    m_countryNumberLine = CmbCountryCode->listCount() - 1;
    CmbCountryCode->setListIndex(*m_countryNumberLine);
}

// True when the chosen line stands for the code kept in m_iCountryCode instead of a country: the
// "-/-" line, or the extra number line if there is one. The optional is tested first, since
// without a number line there is no index to compare.
bool ConControl::showsDeviceCountryCode() const {
    const int32_t line = CmbCountryCode->listIndex();
    return line == 0 || (m_countryNumberLine && line == *m_countryNumberLine);
}

// Reads the address from its box, not from the data set, so the box must be set first. Address 0
// gives the point-to-point text, and 1 or above the multidrop text.
std::string ConControl::pollingStateText() {
    return text(com::CInt(com::Variant(com::Val(txtPollingAddress->text()))) < 1 ? kPointToPointText : kMultidropText);
}

// Tells whether the field holds an entry of the user's that has not been applied. A change mark
// settles it; otherwise only the focused field can qualify, and only if its text differs from the
// recorded one. With "PT101" recorded and "PT102" now in the focused box the answer is true; typed
// back to "PT101" it is false again. A field with no record counts as untouched.
bool ConControl::typedInto(const ui::Control& field) const {
    if (HasChangeMark(field))
        return true;
    if (root().focusedControl().get() != &field)
        return false;
    const auto shownBefore = m_shownTexts.find(&field);
    return shownBefore != m_shownTexts.end() && shownBefore->second != shownText(field);
}

// Has to follow each change the code makes to a field's text. Without it typedInto would compare
// with the older text and could take the form's own value for the user's typing.
void ConControl::shown(const ui::Control& field) { m_shownTexts[&field] = shownText(field); }

// Loads the fields from the data set; Init calls it before it sets the online state of the
// controls. Lists are refilled before their code is shown, because choosing a line needs the lines
// to be there.
void ConControl::GetLatestValues() {
    // A field the user typed into and did not apply is the user's: the data set's value waits.
    const auto untyped = [&](const ui::Control& field) { return !typedInto(field); };
    const auto refresh = [&](ui::TextBox& box, std::string text) {
        if (!untyped(box))
            return;
        box.setText(std::move(text));
        shown(box);
    };
    // HART pads tag, descriptor and message with blanks to their fixed length, so the trailing
    // ones are dropped before the text is shown and recorded.
    refresh(*txtTag, com::RTrim(com::CStr(value("TAG"))));
    refresh(*txtDescriptor, com::RTrim(com::CStr(value("DESCRIPTOR"))));
    refresh(*txtTransducerSerialNo, storedText("TRANSDUCER_SERIAL_NO"));
    refresh(*txtFinalAssemblyNo, storedText("FINAL_ASSY_NUMBER"));
    refresh(*txtMessage, com::RTrim(com::CStr(value("MESSAGE"))));

    const com::Variant readOnlyMode = value("HART_READ_ONLY_MODE");
    os::Debugger::output("Concontrol -->GetLatestValues start");
    os::Debugger::output("Concontrol -->GetLatestValues1 " + com::CStr(readOnlyMode));
    if (m_objParameterManager->IsParentQX512())
        ChkBox_HARTReadOnly->setValue(com::CDbl(readOnlyMode) > 0 ? ui::CheckBox::kChecked : ui::CheckBox::kUnchecked);
    os::Debugger::output("Concontrol -->GetLatestValues2 " + std::to_string(ChkBox_HARTReadOnly->value()));
    m_bValuesShown = true;

    // A code without a character is shown by its code, as every page shows it.
    refresh(*txtLongTag, com::RTrim(storedText("LONG_TAG")));
    // Set without asking for typed input, since the box is locked to the user and has nothing to
    // protect.
    txtConfigChangeCounter->setText(com::RTrim(storedText("CONFIG_CHANGE_COUNTER")));
    refresh(*txtLowerRange, storedText("LOWER_RANGE_VALUE"));
    refresh(*txtUpperRange, storedText("UPPER_RANGE_VALUE"));
    refresh(*txtDamping, storedText("DAMP_VALUE"));
    // The list carries a single line, the current date, so it is emptied first and the one line
    // selected.
    if (untyped(*cmbDate)) {
        cmbDate->Clear();
        cmbDate->AddItem(com::CStr(value("DATE")));
        cmbDate->setListIndex(0);
    }

    if (untyped(*cmbPVUnit)) {
        m_pvUnitCodes.Fill(*cmbPVUnit, *UnitTable(), false);
        showCode(m_pvUnitCodes, *cmbPVUnit, "PV_UNITS");
        shown(*cmbPVUnit);
    }
    if (untyped(*cmbRangeUnit)) {
        m_rangeUnitCodes.Fill(*cmbRangeUnit, *UnitTable(), false);
        showCode(m_rangeUnitCodes, *cmbRangeUnit, "PV_RANGE_UNITS_CODE");
        shown(*cmbRangeUnit);
    }
    if (untyped(*cmbTransferFunction)) {
        m_transferFunctionCodes.Fill(*cmbTransferFunction, *TransferFunctionTable(), true);
        const int16_t transferFunction = com::CInt(value("XFER_FNCT_CODE"));
        // A code the device never gave is shown "-/-", holding the data set's own code; one the
        // table has no text for shows as its number and selects no option.
        if (transferFunction < 0 || neverRead("XFER_FNCT_CODE"))
            m_transferFunctionCodes.ShowAsPlaceholder(*cmbTransferFunction, transferFunction);
        else
            m_transferFunctionCodes.Show(*cmbTransferFunction, transferFunction);
        shown(*cmbTransferFunction);
    }

    // The address goes in first, because pollingStateText reads it back from the box.
    txtPollingAddress->setText(com::CStr(value("POLL_ADDR")));
    txtPollingState->setText(pollingStateText());
    if (m_bCommunicationIsSet)
        ChkBox_HARTReadOnly->setEnabled(false);

    // The fields below sit in the clock frame, which Init hides for earlier HART versions, so for
    // those there is nothing more to load.
    if (!isHart7())
        return;

    if (untyped(*CmbCountryCode)) {
        CmbCountryCode->Clear();
        // Clear has taken the number line away with the rest. If its index were kept,
        // selectCountry would remove whichever country now stands at that position.
        m_countryNumberLine.reset();
        CmbCountryCode->AddItem(kConControlPlaceholder);
        for (const auto& country : CountryList())
            CmbCountryCode->AddItem(country.name);
        m_iCountryCode = com::CInt(value("COUNTRY_CODE"));
        // Needed before selectCountry, which decodes a four-digit code through it. The country
        // table is ready as well, because CountryList set it while the lines were added.
        m_objLetterCoder = std::make_shared<fdt::CharacterCodeConverter>();
        selectCountry(m_iCountryCode);
        shown(*CmbCountryCode);
    }

    if (untyped(*DTPRealDate))
        showClockValue(*DTPRealDate, value("CURRENT_DATE"));
    if (untyped(*DTPRealTime))
        showClockValue(*DTPRealTime, value("CURRENT_TIME_OF_DAY"));

    // A value that is null, empty or the text "1/1/1950" is shown as 00-00-0000, so the label does
    // not present it as a real setting date.
    const com::Variant dateLastSet = value("DATE_CLOCK_LAST_SET");
    lblDateofLastSet->setCaption(isNeverSet(dateLastSet) || com::CStr(dateLastSet) == "1/1/1950"
                                     ? kNeverSetDate
                                     : com::CStr(dateLastSet));
    const com::Variant timeLastSet = value("TIME_CLOCK_LAST_SET");
    lblTimeoflastset->setCaption(isNeverSet(timeLastSet) ? kNeverSetTime : com::CStr(timeLastSet));

    const int32_t clockFlags = com::CLng(value("RTC_FLAGS"));
    // Flags never read are no classification of the clock: the data set's 0 would read as one.
    if (neverRead("RTC_FLAGS")) {
        lblRTCFlagStatus->setCaption(kConControlPlaceholder);
    } else if (clockFlags == 0) {
        lblRTCFlagStatus->setCaption(kClockNotClassified);
    } else {
        // If the list does not know the parameter, table code 0 is passed on instead of reading
        // through a null pointer.
        const auto parameter = m_objParameterManager->ParameterListManager()->GetParameterByName("RTC_FLAGS");
        lblRTCFlagStatus->setCaption(
            PandevDtm::CodeTableText(*m_objTables, parameter ? parameter->tableCode() : 0, com::Variant(clockFlags)));
    }

    if (untyped(*CmbSIUnits)) {
        m_siUnitCodes.Fill(*CmbSIUnits, *SIUnitsTable(), true);
        showCode(m_siUnitCodes, *CmbSIUnits, "SI_UNITS");
        shown(*CmbSIUnits);
    }
}

// Shows a coded parameter in a list that has been filled. The code is handed over in both cases,
// so the list knows it even while the line reads "-/-".
void ConControl::showCode(controls::CodeList& codes, ui::ComboBox& list, const std::string& name) {
    const int32_t code = com::CInt(value(name));
    if (neverRead(name))
        codes.ShowAsPlaceholder(list, code);
    else
        codes.Show(list, code);
}

void ConControl::ShowVariables(const std::shared_ptr<fdt::VariablesDocument>& document) {
    // A value a field cannot show keeps that field as it was, not the fields after it.
    for (const auto& variable : *document->DtmVariables())
        if (variable)
            com::resumeNext([&] { ShowVariable(variable); });
}

// Shows one changed variable in the field that stands for it, chosen by name; a name without a
// field here is ignored. A field taken over loses its change mark, since it now shows the data
// set's value again. Names that belong to the clock frame come after the version test and do
// nothing before HART 7.
void ConControl::ShowVariable(const std::shared_ptr<fdt::DtmVariable>& variable) {
    const std::string& name = variable->name();
    const com::Variant changed = PandevDtm::GetVariableValueTrimmed(variable);
    // A field the user typed into and has not applied keeps what was typed, and its mark: Apply
    // then writes it. The form's own write shows what the data set took.
    const auto keeps = [&](const ui::Control& field) { return !m_bOwnWrite && typedInto(field); };
    // Text, mark and record change together. If the mark stayed, typedInto would go on treating
    // the data set's value as the user's entry, and later changes would no longer reach the box.
    const auto showText = [&](ui::TextBox& box, std::string text) {
        if (keeps(box))
            return;
        box.setText(std::move(text));
        SetChangeMark(box, false);
        shown(box);
    };
    // The filling is passed in as a function so that the test for a typed entry comes before the
    // list is touched. Mark and record are then handled as for a box.
    const auto showList = [&](ui::ComboBox& list, const auto& show) {
        if (keeps(list))
            return;
        show();
        SetChangeMark(list, false);
        shown(list);
    };
    if (name == "HART_READ_ONLY_MODE") {
        if (!m_objParameterManager->IsParentQX512())
            return;
        // The check box has two states, so the number is first brought into the range 0 to 1: 5
        // becomes 1 and ticks the box, -2 becomes 0 and clears it. Values outside the range leave
        // a trace in the debug output.
        double mode = com::CDbl(changed);
        if (mode > 1) {
            mode = 1;
            os::Debugger::output("ConControlvalue for silmode Value >1");
        } else if (mode < 0) {
            mode = 0;
            os::Debugger::output("ConControlvalue for silmode Value <0");
        }
        ChkBox_HARTReadOnly->setValue(mode > 0 ? ui::CheckBox::kChecked : ui::CheckBox::kUnchecked);
        return;
    }
    if (name == "TAG")
        return showText(*txtTag, com::RTrim(com::CStr(changed)));
    if (name == "DESCRIPTOR")
        return showText(*txtDescriptor, com::RTrim(com::CStr(changed)));
    if (name == "MESSAGE")
        return showText(*txtMessage, com::RTrim(com::CStr(changed)));
    if (name == "LONG_TAG")
        return showText(*txtLongTag, com::RTrim(com::CStr(changed)));
    // Takes the text from the parameter list and not from the document, as do the serial numbers,
    // the range values and the damping further down. The list must therefore hold the new value
    // before the document is shown, or the old one appears again.
    if (name == "CONFIG_CHANGE_COUNTER")
        return showText(*txtConfigChangeCounter, com::RTrim(storedText(name)));
    if (name == "ZEB_DOCUMENT_LINK") {
        if (const auto box = documentLinkBox())
            showText(*box, com::RTrim(com::CStr(changed)));
        return;
    }
    if (name == "TRANSDUCER_SERIAL_NO")
        return showText(*txtTransducerSerialNo, storedText(name));
    if (name == "FINAL_ASSY_NUMBER")
        return showText(*txtFinalAssemblyNo, storedText(name));
    if (name == "LOWER_RANGE_VALUE")
        return showText(*txtLowerRange, storedText(name));
    if (name == "UPPER_RANGE_VALUE")
        return showText(*txtUpperRange, storedText(name));
    if (name == "DAMP_VALUE")
        return showText(*txtDamping, storedText(name));
    // The address box is locked, so there is no typed entry to keep and no mark to clear. As in
    // GetLatestValues, the state text is derived after the address is set.
    if (name == "POLL_ADDR") {
        txtPollingAddress->setText(com::CStr(changed));
        txtPollingState->setText(pollingStateText());
        return;
    }
    if (name == "DATE") {
        return showList(*cmbDate, [&] {
            cmbDate->Clear();
            cmbDate->AddItem(com::CStr(com::Variant(com::CDate(changed))));
            cmbDate->setListIndex(0);
        });
    }
    // Both unit parameters share this branch, each with its own list and code table helper.
    // showCode looks the code up by name in the data set, so the document's value is not used
    // here.
    if (name == "PV_RANGE_UNITS_CODE" || name == "PV_UNITS") {
        auto& list = name == "PV_UNITS" ? *cmbPVUnit : *cmbRangeUnit;
        return showList(list, [&] { showCode(name == "PV_UNITS" ? m_pvUnitCodes : m_rangeUnitCodes, list, name); });
    }
    if (name == "XFER_FNCT_CODE") {
        return showList(*cmbTransferFunction, [&] {
            const int16_t code = com::CInt(changed);
            if (code < 0)
                m_transferFunctionCodes.ShowAsPlaceholder(*cmbTransferFunction, code);
            else
                m_transferFunctionCodes.Show(*cmbTransferFunction, code);
        });
    }
    if (!isHart7())
        return;
    // The pickers clear their mark here directly, by text colour and underline, and record no
    // text, because shownText has none to give for them.
    if (name == "CURRENT_DATE" || name == "CURRENT_TIME_OF_DAY") {
        auto& picker = name == "CURRENT_DATE" ? *DTPRealDate : *DTPRealTime;
        if (keeps(picker))
            return;
        showClockValue(picker, changed);
        picker.setForeColor(ui::kColorWindowText);
        picker.font()->setUnderline(false);
        return;
    }
    if (name == "DATE_CLOCK_LAST_SET")
        return lblDateofLastSet->setCaption(com::CStr(com::Variant(com::CDate(changed))));
    if (name == "TIME_CLOCK_LAST_SET")
        return lblTimeoflastset->setCaption(com::CStr(com::Variant(com::CDate(changed))));
    if (name == "COUNTRY_CODE") {
        return showList(*CmbCountryCode, [&] {
            m_iCountryCode = com::CInt(changed);
            // GetLatestValues skips the country part when the field holds a typed entry, so
            // converter and table may not exist yet. Both are created here, since selectCountry
            // uses them without testing.
            if (!m_objLetterCoder)
                m_objLetterCoder = std::make_shared<fdt::CharacterCodeConverter>();
            if (!m_objCountryTable)
                CountryList();
            selectCountry(m_iCountryCode);
        });
    }
    if (name == "SI_UNITS")
        showList(*CmbSIUnits, [&] { m_siUnitCodes.Show(*CmbSIUnits, com::CInt(changed)); });
}

// Raises m_bOwnWrite for the length of the write, so that ShowVariable puts the accepted values
// even into fields the user typed into. The failure is caught and thrown again only after the flag
// is back, as otherwise later changes from elsewhere would overwrite typed entries. The previous
// value is restored, not false, so a nested call does not end the outer one's state.
void ConControl::ApplyToDataSet(const std::string& document) {
    const bool writing = std::exchange(m_bOwnWrite, true);
    const auto failure = com::trap([&] { m_objParameterManager->ApplyConfigData(document); });
    m_bOwnWrite = writing;
    if (failure)
        throw *failure;
}

void ConControl::ShowLastStatusInformation() {
    for (const auto& line : m_objParameterManager->LastStatusInformation())
        AddStatusLine(line);
}

// Puts local date and time before the text and selects the new line, so the closed list shows the
// latest message. The index comes from newIndex, which points at the line just added.
void ConControl::AddStatusLine(const std::string& line) {
    const com::Date now = com::Date::now();
    const auto& locale = os::Locale::current();
    statusList->AddItem(locale.shortDateText(now) + " " + locale.timeText(now) + ": " + line);
    statusList->setListIndex(statusList->newIndex());
}

// Boxes and lists are locked and greyed but stay enabled, so their content can still be read and
// selected. The pickers are disabled instead. The parameter manager is tested because the mode may
// be set while the form has none.
void ConControl::SetReadOnlyMode() {
    std::vector<std::shared_ptr<ui::Control>> fields = {txtMessage, txtDamping, cmbDate, txtFinalAssemblyNo,
                                                        txtDescriptor, txtLowerRange, txtUpperRange,
                                                        txtPollingAddress, txtTag, txtTransducerSerialNo};
    if (const auto box = documentLinkBox())
        fields.push_back(box);
    fields.insert(fields.end(), {txtLongTag, statusList, cmbTransferFunction, cmbRangeUnit, cmbPVUnit, CmbCountryCode,
                                 CmbSIUnits});
    for (const auto& field : fields) {
        field->setBackColor(ui::kColorButtonFace);
        if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(field))
            box->setLocked(true);
        else if (const auto list = std::dynamic_pointer_cast<ui::ComboBox>(field))
            list->setLocked(true);
    }
    DTPRealDate->setEnabled(false);
    DTPRealTime->setEnabled(false);
    if (m_objParameterManager && m_objParameterManager->IsParentQX512())
        ChkBox_HARTReadOnly->setEnabled(false);
}

// Reverses SetReadOnlyMode except for the polling address and the status list, which stay locked
// because they only display. A new editable field has to be entered in both methods, or it stays
// locked after a change of mode.
void ConControl::SetEditableMode() {
    std::vector<std::shared_ptr<ui::Control>> fields = {txtMessage, txtDamping, cmbDate, txtFinalAssemblyNo,
                                                        txtTransducerSerialNo, txtDescriptor, txtLowerRange,
                                                        txtUpperRange};
    if (const auto box = documentLinkBox())
        fields.push_back(box);
    fields.insert(fields.end(), {txtLongTag, txtTag, cmbTransferFunction, cmbRangeUnit, cmbPVUnit, CmbCountryCode,
                                 CmbSIUnits});
    for (const auto& field : fields) {
        field->setBackColor(ui::kColorWindowBackground);
        if (const auto box = std::dynamic_pointer_cast<ui::TextBox>(field))
            box->setLocked(false);
        else if (const auto list = std::dynamic_pointer_cast<ui::ComboBox>(field))
            list->setLocked(false);
    }
    DTPRealDate->setEnabled(true);
    DTPRealTime->setEnabled(true);
    ChkBox_HARTReadOnly->setEnabled(true);
    // Online the read-only box remains a display, so the general enabling is taken back for it.
    if (m_bCommunicationIsSet)
        ChkBox_HARTReadOnly->setEnabled(false);
}

// Offers unapplied entries for writing, then lets go of everything Init took. It returns true in
// any case: invalid entries, a refusal by the user or a failed step end only the inner part, never
// the release itself.
bool ConControl::PrepareToRelease() {
    os::Debugger::output("ConControl --> IDtmActiveXControl_PrepareToRelease - Start");
    // The release goes through whatever its fields hold: a step that fails is told, not raised.
    const auto failure = com::trap([&] {
        // Nothing is asked if Init failed before the manager or the table server was there, if the
        // host has recorded how the form was closed, or if no field has changed.
        if (!m_objParameterManager || !m_objTables || m_closeKind != CloseKind::None || !HasChanges())
            return;
        {
            m_bClosing = true;
            const bool valid = ValidateAll();
            m_bClosing = false;
            // An invalid entry ends the offer without a question, and nothing is written. The
            // return leaves only the trapped function, so the release below still runs.
            if (!valid)
                return;
            // What was typed only: values that reached the data set while the form was open are
            // shown, never offered back.
            const std::string dataSetDocument = ChangedValuesDocument(false, true);
            const std::string deviceDocument = ChangedValuesDocument(true, true);
            // The device is the target only while communication is set and the form is not limited
            // to the data set. The choice also decides which of the two documents is checked and
            // written.
            const bool toDevice = m_bCommunicationIsSet && !m_bDataSetOnly;
            const std::string& document = toDevice ? deviceDocument : dataSetDocument;
            // Checked before the question, so the user is not asked about a document that is empty
            // or that the parameter manager turns down.
            if (document.empty() || !m_objParameterManager->VariablesOK(document))
                return;
            // Only the answer 6 leads to a write; with another answer the typed entries are lost
            // when the form goes.
            if (m_objUserMessageService->Question(text(2560), text(1071), 4) != 6)
                return;
            // Asked before the write, because the data set's answer can pass through ShowVariable
            // and clear the link box's mark, after which the change could no longer be recognised.
            const bool linkChanged = DocumentLinkChanged();
            if (toDevice) {
                // No page is left to show how the write ends: a failure reaches the frame.
                TellFrameOfFailedWrite(m_objParameterManager, PandevDtm::CommandSequencer::kWriteConfiguration,
                                       text(kConControlNotWrittenText));
                m_objParameterManager->LoadConfigData(document, false);
                return;
            }
            ApplyToDataSet(document);
            if (linkChanged)
                DocumentLinkApplied();
        }
    });
    // Lowered once more for the case that ValidateAll raised and skipped the line after it.
    m_bClosing = false;
    // Must come before the manager is dropped, since the message goes out through it. An error in
    // the sending itself is swallowed, so the release continues.
    if (failure && m_objParameterManager)
        com::resumeNext([&] { m_objParameterManager->SendOnErrorMessage(failure->description()); });
    // The flag is raised before the connections go, so an event that arrives in between already
    // finds the form released.
    m_bReleased = true;
    m_connections.clear();
    m_objDtm.reset();
    m_objPlinthDtm.reset();
    m_objParameterManager.reset();
    m_objFunctionManager.reset();
    m_objResourceServer.reset();
    m_objUserMessageService.reset();
    m_objDocumentLinkTab.reset();
    m_objCountryTable.reset();
    m_objLetterCoder.reset();
    m_colCountryList.reset();
    m_colSIUnitsTable.reset();
    m_objTables.reset();
    os::Debugger::output("ConControl --> IDtmActiveXControl_PrepareToRelease - End");
    return true;
}

} // namespace PandevControls
