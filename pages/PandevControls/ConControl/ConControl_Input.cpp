// The configuration form's field handlers: key filters, what a field becomes when the focus
// leaves it, change marks, the date and clock pickers, the HART read-only check box, resizing.
#include "PandevControls/ConControl/ConControl.h"

#include "PandevControls/MiscControl/MiscControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "PandevControls/common/KeyFilters.h"
#include "PandevTables/TableEntry.h"
#include "common/ValueTexts.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/CharacterCodeConverter.h"
#include "fdt/IFdtContainer.h"
#include "fdt/IFdtDialog.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/DatePicker.h"
#include "ui/Font.h"
#include "ui/Frame.h"
#include "ui/MonthView.h"
#include "ui/TextBox.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Debugger.h"
#include "os/Locale.h"

#include <algorithm>

namespace PandevControls {

namespace {

// A picker without a value changed nothing; one with a value differs from a stored value that is
// no date ("-/-", never read).
bool clockChanged(const ui::DatePicker& picker, const com::Variant& stored) {
    if (!picker.hasValue())
        return false;
    com::Date date;
    if (com::trap([&] { date = com::CDate(stored); }))
        return true;
    return picker.value() != date;
}

// Longest texts, in characters, that the tag and message boxes keep when the focus leaves them;
// validateUpperText cuts off the rest.
constexpr int32_t kTagLength = 8;
constexpr int32_t kMessageLength = 32;
constexpr const char* kReadOnlyOnText = "The DTM is set to HART Read Only Mode according QX512 specification.";
constexpr const char* kReadOnlyOffText = "HART Read Only Mode is disabled";

// The frame's user-message document of one text line, as one string.
std::string userMessageDocument(const std::string& text) {
    // The text goes into the attribute as it stands, so it must hold no quote, ampersand or angle
    // bracket; the two read-only texts above hold none.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<FDT xmlns=\"x-schema:FDTUserMessageSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
           "<FDTUserMessage messageType=\"messageQuestion\" messageButtons=\"buttonsOk\" "
           "messageDefault=\"buttonCancel\" title=\"Information\">"
           "<TextLine fdt:string=\"" +
           text + " \"/></FDTUserMessage></FDT>";
}

} // namespace

void ConControl::txtTag_KeyPress(int16_t& key) { FilterUpperKey(key); }
void ConControl::txtMessage_KeyPress(int16_t& key) { FilterUpperKey(key); }
void ConControl::txtDescriptor_KeyPress(int16_t& key) { FilterUpperKey(key); }
// The filter sees single keys and not the finished number: whether that number fits into three
// bytes is checked by ValidateAll before an Apply.
void ConControl::txtFinalAssemblyNo_KeyPress(int16_t& key) { FilterDigitKey(key); }
void ConControl::txtTransducerSerialNo_KeyPress(int16_t& key) { FilterDigitKey(key); }
void ConControl::txtLowerRange_KeyPress(int16_t& key) { FilterNumericKey(key); }
void ConControl::txtUpperRange_KeyPress(int16_t& key) { FilterNumericKey(key); }
void ConControl::txtDamping_KeyPress(int16_t& key) { FilterNumericKey(key); }

// Compares with the text the form shows for the stored value, ignoring trailing blanks: "PT-101  "
// over a stored "PT-101" sets no mark. HasChanges and wasTyped read the mark later.
void ConControl::markText(ui::TextBox& box, const std::string& name) {
    // The box differs from what it shows of the data set: a "-/-" left as shown changed nothing.
    SetChangeMark(box, com::RTrim(box.text()) != com::RTrim(storedText(name)));
}

// The box is rewritten before it is marked, so the mark judges the text that an Apply would send.
// With a limit of 8, "pump-12345" becomes "PUMP-123", and a stored "PUMP-123" then leaves the box
// unmarked.
void ConControl::validateUpperText(ui::TextBox& box, const std::string& name, int32_t longest) {
    box.setText(com::Left(com::UCase(box.text()), longest));
    markText(box, name);
}

// A text that is no number stays as typed: Apply refuses it naming the field, where a 0 put in
// its place would be written as a value the user never typed.
void ConControl::validateNumberText(ui::TextBox& box, const std::string& name) {
    // Another text of the stored number ("-0" for 0, "7.50" for 7.5) changes nothing: an Apply
    // would send nothing for it.
    const auto typed = controls::TypedNumber(box.text());
    const com::Variant stored = m_objParameterManager->ParameterListManager()->GetValueByName(name);
    // Numbers are compared only when both sides are numbers. A stored "-/-" or a typed text that
    // is no number falls through to the text comparison in markText, which by itself would mark
    // "7.50" against "7.5".
    if (typed && com::IsNumeric(stored) && com::CDbl(stored) == *typed) {
        SetChangeMark(box, false);
        return;
    }
    markText(box, name);
}

// The Validate handlers leave their cancel argument untouched, so a bad entry does not hold the
// focus in its field; refusing it is left to ValidateAll.
void ConControl::txtTag_Validate(bool&) { validateUpperText(*txtTag, "TAG", kTagLength); }
void ConControl::txtMessage_Validate(bool&) { validateUpperText(*txtMessage, "MESSAGE", kMessageLength); }
void ConControl::txtDescriptor_Validate(bool&) { markText(*txtDescriptor, "DESCRIPTOR"); }
void ConControl::txtLongTag_Validate(bool&) { markText(*txtLongTag, "LONG_TAG"); }
void ConControl::txtFinalAssemblyNo_Validate(bool&) { validateNumberText(*txtFinalAssemblyNo, "FINAL_ASSY_NUMBER"); }
void ConControl::txtTransducerSerialNo_Validate(bool&) {
    validateNumberText(*txtTransducerSerialNo, "TRANSDUCER_SERIAL_NO");
}
void ConControl::txtLowerRange_Validate(bool&) { validateNumberText(*txtLowerRange, "LOWER_RANGE_VALUE"); }
void ConControl::txtUpperRange_Validate(bool&) { validateNumberText(*txtUpperRange, "UPPER_RANGE_VALUE"); }
void ConControl::txtDamping_Validate(bool&) { validateNumberText(*txtDamping, "DAMP_VALUE"); }

void ConControl::markCodeList(ui::ComboBox& list, const controls::CodeList& codes, const std::string& name) {
    // No line chosen: nothing to compare, so no mark.
    SetChangeMark(list, list.listIndex() >= 0 && codes.Differs(list, com::CInt(value(name))));
}

void ConControl::cmbPVUnit_Validate(bool&) {
    // The PV list is marked first because followPvUnits reads that mark to tell a new choice from
    // the stored one.
    markCodeList(*cmbPVUnit, m_pvUnitCodes, "PV_UNITS");
    followPvUnits();
}

// Lets the range units follow the PV units while only the data set is edited. m_followedRangeCode
// holds the code last put into the range list here, and is empty when nothing was followed. Say
// both codes are stored as 12 and the user picks PV code 6: the range list shows 6 and 6 is
// remembered. Picking 12 again restores the stored range units and empties the memory.
void ConControl::followPvUnits() {
    // Written to the device, the PV units move its range units there, and the write reads them back.
    if (!m_bDataSetOnly)
        return;
    const auto range = m_rangeUnitCodes.ChosenCode(*cmbRangeUnit);
    // A marked range unit other than the followed one is the user's own choice and stays. After
    // following to 6, a range unit set by hand to 7 no longer matches, so later PV changes leave
    // it alone.
    if (HasChangeMark(*cmbRangeUnit) && range != m_followedRangeCode)
        return;
    const auto pv = m_pvUnitCodes.ChosenCode(*cmbPVUnit);
    if (!HasChangeMark(*cmbPVUnit) || !pv) {
        // The PV units as the data set holds them: so are the range units.
        if (m_followedRangeCode)
            showCode(m_rangeUnitCodes, *cmbRangeUnit, "PV_RANGE_UNITS_CODE");
        m_followedRangeCode.reset();
        // The list was changed by code and not by the user leaving it, so its mark is worked out
        // again here.
        markCodeList(*cmbRangeUnit, m_rangeUnitCodes, "PV_RANGE_UNITS_CODE");
        return;
    }
    m_rangeUnitCodes.Show(*cmbRangeUnit, *pv);
    m_followedRangeCode = pv;
    markCodeList(*cmbRangeUnit, m_rangeUnitCodes, "PV_RANGE_UNITS_CODE");
}
void ConControl::cmbRangeUnit_Validate(bool&) { markCodeList(*cmbRangeUnit, m_rangeUnitCodes, "PV_RANGE_UNITS_CODE"); }
void ConControl::cmbTransferFunction_Validate(bool&) {
    markCodeList(*cmbTransferFunction, m_transferFunctionCodes, "XFER_FNCT_CODE");
}
void ConControl::CmbSIUnits_Validate(bool&) { markCodeList(*CmbSIUnits, m_siUnitCodes, "SI_UNITS"); }

void ConControl::CmbCountryCode_Validate(bool&) {
    // Without a chosen line, or with the line that stands for the device's own code, there is no
    // new country; chosenCountryNumber gives the stored number back in the second case.
    if (CmbCountryCode->listIndex() < 0 || showsDeviceCountryCode()) {
        SetChangeMark(*CmbCountryCode, false);
        return;
    }
    m_iCountryCode = com::CInt(value("COUNTRY_CODE"));
    // A country's number is its first and last letters' codes written one after the other, four
    // digits for two-digit codes. A shorter stored number, such as 0, names no country, so any
    // country chosen over it is a change.
    if (com::Trim(com::CStr(com::Variant(m_iCountryCode))).size() < 4) {
        SetChangeMark(*CmbCountryCode, true);
        return;
    }
    // Reached only by negative numbers of four or more characters, such as -123, since 0 was
    // handled above; the mark stays as it was.
    if (m_iCountryCode <= 0)
        return;
    if (!m_objLetterCoder)
        m_objLetterCoder = std::make_shared<fdt::CharacterCodeConverter>();
    SetChangeMark(*CmbCountryCode, CmbCountryCode->text() != countryNameOf(m_iCountryCode));
}

void ConControl::cmbDate_DropDown() {
    if (cmbDate->locked())
        return;
    // A second drop-down closes the calendar again.
    if (MonthView1->visible()) {
        MonthView1->setVisible(false);
        return;
    }
    // The calendar must be visible before it can take the focus, and is brought to the front so
    // that no other control covers it.
    MonthView1->setVisible(true);
    MonthView1->ZOrder(0);
    MonthView1->SetFocus();
}

void ConControl::MonthView1_DateClick(com::Date date) {
    MonthView1->setVisible(false);
    const std::string shown = os::Locale::current().shortDateText(date);
    cmbDate->setList(0, shown);
    cmbDate->setListIndex(0);
    SetChangeMark(*cmbDate, shown != com::CStr(value("DATE")));
}

void ConControl::MonthView1_LostFocus() {}

void ConControl::DTPRealDate_Change() {
    // The underline is more than decoration: enteredDateRefusal checks the date only while it is
    // underlined.
    DTPRealDate->font()->setUnderline(clockChanged(*DTPRealDate, value("CURRENT_DATE")));
}

void ConControl::DTPRealTime_Change() {
    DTPRealTime->font()->setUnderline(clockChanged(*DTPRealTime, value("CURRENT_TIME_OF_DAY")));
}

void ConControl::showUserDialog(const std::string& message) {
    const auto dialog = std::dynamic_pointer_cast<fdt::IFdtDialog>(m_objParameterManager->Fdt_container());
    // The DTM is held weakly and may be gone, and the container may offer no dialogs; in either
    // case the message is dropped silently.
    const auto main = m_objDtm.lock();
    if (dialog && main)
        dialog->UserDialog(main->systemTag(), userMessageDocument(message));
}

void ConControl::ChkBox_HARTReadOnly_Click() {
    if (!m_objParameterManager)
        return;
    const bool ticked = ChkBox_HARTReadOnly->value() == ui::CheckBox::kChecked;
    // With communication set, the click changes nothing at once; the tick reaches the device data
    // through ChangedValuesDocument.
    if (m_bCommunicationIsSet)
        return;
    // Until the form has shown its values no dialog opens, but the tick is still passed on below.
    if (!m_objParameterManager->bIsBDMParam && m_bValuesShown) {
        showUserDialog(ticked ? kReadOnlyOnText : kReadOnlyOffText);
        os::Debugger::output(std::string("ConControl--> Check box HARTReadOnly click event start and value is ") +
                             (ticked ? "1" : "0"));
    }
    m_objParameterManager->IsSILMode(ticked);
}

void ConControl::UserControl_Resize() {
    // Moving the inner controls can raise another resize; the flag keeps that one from starting
    // the layout again halfway.
    if (m_bResizing)
        return;
    m_bResizing = true;
    const float w = width() - 100;
    const float h = height() - 100;
    // Each step swallows its own error, so one control that cannot be moved stops neither the
    // later steps nor the reset of the flag. Widths are held at 0 or more: a form 80 wide gives w
    // = -20, and the frame gets 0.
    const auto step = [](auto&& action) { com::resumeNext(action); };
    step([&] { Frame5->Move(Frame5->left(), Frame5->top(), std::max(0.0f, w), std::max(0.0f, h)); });
    step([&] {
        Frame1->setWidth(std::max(0.0f, w - Frame1->left() - 100));
        Frame3->setWidth(std::max(0.0f, w - Frame3->left() - 100));
    });
    step([&] { Frame4->setWidth(std::max(0.0f, w - Frame3->left() - 100)); });
    // These widths are taken from Frame1 and Frame3, so both frames must have their new size
    // first.
    step([&] {
        for (const auto& box : {txtFinalAssemblyNo, txtTransducerSerialNo})
            box->setWidth(std::max(0.0f, Frame1->width() - box->left() - 100));
        txtPollingState->setWidth(std::max(0.0f, Frame3->width() - txtPollingState->left() - 100));
    });
    // Lines up the calendar's right edge with that of Frame4: left 100 and width 5000 put a
    // calendar 2700 wide at 2400.
    step([&] { MonthView1->setLeft(Frame4->left() + Frame4->width() - MonthView1->width()); });
    step([&] {
        statusList->setWidth(std::max(0.0f, Frame4->width() - statusList->left() - 100));
        // Sent to the back so that the list does not cover the calendar.
        statusList->ZOrder(1);
    });
    m_bResizing = false;
    step([&] { FrRealTimeClock->setWidth(std::max(0.0f, w - FrRealTimeClock->left() - 100)); });
}

} // namespace PandevControls
