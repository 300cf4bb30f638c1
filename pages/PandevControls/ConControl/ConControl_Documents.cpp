// The configuration form's checks and documents: the check of every field before an Apply, the
// variables document of its values, and the test for unapplied changes.
#include "PandevControls/ConControl/ConControl.h"

#include "PandevControls/MiscControl/MiscControl.h"
#include "PandevControls/common/ChangeMark.h"
#include "PandevControls/common/KeyFilters.h"
#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "common/ValueTexts.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/CharacterCodeConverter.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "plinth/UserMessageService.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/DatePicker.h"
#include "ui/Font.h"
#include "ui/TextBox.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <cmath>

namespace PandevControls {

namespace {

// A picker without a value stands for the clock value never read, which the data set holds as
// "-/-": it compares equal to it and writes nothing.
com::Variant clockShown(const ui::DatePicker& picker) {
    return picker.hasValue() ? com::Variant(picker.value()) : com::Variant(std::string("-/-"));
}

constexpr int16_t kCaptionText = 1150;
constexpr int16_t kPVUnitText = 1152;
constexpr int16_t kRangeUnitText = 1153;
constexpr int16_t kTransferFunctionText = 1154;
constexpr int16_t kDampingText = 1155;
constexpr int16_t kUpperRangeText = 1156;
constexpr int16_t kLowerRangeText = 1157;
constexpr int16_t kFinalAssemblyText = 1158;
constexpr int16_t kTransducerSerialText = 1159;
// The numbers a device keeps in three bytes.
constexpr int32_t kThreeBytes = 3;
constexpr int16_t kTransferFunctionCommand = 47;
constexpr int16_t kConControlDocumentsLastStandardTransferFunction = 240;
constexpr int32_t kLastTransferFunctionLine = 254;

} // namespace

bool ConControl::IsOutOfFloatRange(double x) { return IsOutsideSingleRange(x); }

bool ConControl::finding(int16_t textId, ui::Control& field) {
    const auto box = dynamic_cast<ui::TextBox*>(&field);
    const std::string finding = text(textId) + "\n" + field.name() + "\n" + (box ? box->text() : std::string());
    if (m_bClosing && finding == m_sToldFinding)
        return false;
    m_sToldFinding = finding;
    m_objUserMessageService->ShowMessage(text(textId), text(kCaptionText));
    com::resumeNext([&] { field.SetFocus(); });
    return false;
}

// A number as the user means it: "7,5" is no damping of 75.
bool ConControl::isFloatText(const std::string& text) const {
    return static_cast<bool>(controls::ValueOfTypedText(fdt::fdt_float, text));
}

bool ConControl::isWholeNumberText(const std::string& text) const {
    // Packed into three bytes: a sign or a fraction cannot get there.
    return static_cast<bool>(controls::ValueOfTypedText(fdt::fdt_unsigned, text, kThreeBytes));
}

bool ConControl::transferFunctionRequired() {
    const auto& notImplemented = m_objParameterManager->NotImplementedCommands();
    const std::string key = std::to_string(kTransferFunctionCommand);
    if (notImplemented && notImplemented->Exists(key) && notImplemented->Item(key) == kTransferFunctionCommand)
        return false;
    return com::CDbl(value("XFER_FNCT_CODE")) <= kConControlDocumentsLastStandardTransferFunction;
}

bool ConControl::ValidateAll() {
    // Only what the user typed is checked: a box left alone goes back as the data set holds it
    // (the largest single, NaN).
    const auto isFloatEntry = [&](const ui::TextBox& box, const char* name) {
        return box.text() == com::CStr(value(name)) || box.text() == storedText(name) || isFloatText(box.text());
    };
    if (!isFloatEntry(*txtDamping, "DAMP_VALUE"))
        return finding(kDampingText, *txtDamping);
    if (!isFloatEntry(*txtUpperRange, "UPPER_RANGE_VALUE"))
        return finding(kUpperRangeText, *txtUpperRange);
    if (!isFloatEntry(*txtLowerRange, "LOWER_RANGE_VALUE"))
        return finding(kLowerRangeText, *txtLowerRange);
    // A number never read is shown "-/-"; left alone it is no entry.
    if (txtFinalAssemblyNo->text() != storedText("FINAL_ASSY_NUMBER") && !isWholeNumberText(txtFinalAssemblyNo->text()))
        return finding(kFinalAssemblyText, *txtFinalAssemblyNo);
    if (txtTransducerSerialNo->text() != storedText("TRANSDUCER_SERIAL_NO") && !isWholeNumberText(txtTransducerSerialNo->text()))
        return finding(kTransducerSerialText, *txtTransducerSerialNo);
    if (txtLowerRange->text() != "0" || txtUpperRange->text() != "0" || m_bCommunicationIsSet) {
        // Line 0 is the table's first unit; only a list without a chosen line has none.
        if (cmbRangeUnit->listIndex() < 0)
            return finding(kRangeUnitText, *cmbRangeUnit);
        if (cmbPVUnit->listIndex() < 0)
            return finding(kPVUnitText, *cmbPVUnit);
    }
    // A transfer function never read and not chosen is no entry: it blocks no other value.
    if (m_bCommunicationIsSet && !noEntry(*cmbTransferFunction, "XFER_FNCT_CODE")) {
        // "-/-" holding the device's own code is that code, not a missing choice.
        const int32_t line = cmbTransferFunction->listIndex();
        const auto code = m_transferFunctionCodes.ChosenCode(*cmbTransferFunction);
        if ((!code || *code < 0 || line > kLastTransferFunctionLine) && transferFunctionRequired())
            return finding(kTransferFunctionText, *cmbTransferFunction);
    }
    if (const auto refusal = enteredDateRefusal(); !refusal.empty()) {
        if (!m_bClosing || refusal != m_sToldFinding)
            m_objUserMessageService->ShowMessage(refusal, text(kCaptionText));
        m_sToldFinding = refusal;
        return false;
    }
    return true;
}

// Other dates outside the HART years the data set refuses as they enter it, naming them; the day
// before 1900 it takes, as a device's bytes that are no date, so the form refuses it here.
std::string ConControl::enteredDateRefusal() {
    const auto dayZeroRefusal = controls::DayBefore1900Refusal;
    const std::string shown = cmbDate->list(std::max(cmbDate->listIndex(), 0));
    com::Date date;
    if (shown != com::CStr(value("DATE")) && !com::trap([&] { date = com::CDate(com::Variant(shown)); }))
        if (auto refusal = dayZeroRefusal(date); !refusal.empty())
            return "DATE: " + refusal;
    // The picker underlines a date that differs from the data set's.
    if (isHart7() && DTPRealDate->hasValue() && DTPRealDate->font()->underline())
        if (auto refusal = dayZeroRefusal(DTPRealDate->value().datePart()); !refusal.empty())
            return "CURRENT_DATE: " + refusal;
    return {};
}

bool ConControl::wasTyped(const std::string& name) const {
    const std::pair<const char*, std::shared_ptr<ui::Control>> fields[] = {
        {"TAG", txtTag},
        {"DESCRIPTOR", txtDescriptor},
        {"TRANSDUCER_SERIAL_NO", txtTransducerSerialNo},
        {"FINAL_ASSY_NUMBER", txtFinalAssemblyNo},
        {"MESSAGE", txtMessage},
        {"DATE", cmbDate},
        {"PV_RANGE_UNITS_CODE", cmbRangeUnit},
        {"PV_UNITS", cmbPVUnit},
        {"XFER_FNCT_CODE", cmbTransferFunction},
        {"LOWER_RANGE_VALUE", txtLowerRange},
        {"UPPER_RANGE_VALUE", txtUpperRange},
        {"DAMP_VALUE", txtDamping},
        {"LONG_TAG", txtLongTag},
        {"COUNTRY_CODE", CmbCountryCode},
        {"SI_UNITS", CmbSIUnits},
        {"CURRENT_DATE", DTPRealDate},
        {"CURRENT_TIME_OF_DAY", DTPRealTime},
    };
    for (const auto& [fieldName, field] : fields)
        if (name == fieldName)
            return HasChangeMark(*field);
    return true;
}

void ConControl::addRow(fdt::VariablesDocument& document, bool changedOnly, const std::string& name,
                        fdt::Fdt_dataType type, const com::Variant& putIn, const com::Variant& compared) {
    if (m_bTypedOnly && !wasTyped(name))
        return;
    if (changedOnly) {
        const auto stored = PandevDtm::CreateVariable(name, type, value(name));
        const auto shown = PandevDtm::CreateVariable(name, type, compared);
        if (PandevDtm::VariablesEqual(stored, shown))
            return;
    }
    document.DtmVariables()->Add(PandevDtm::CreateVariable(name, type, putIn));
}

std::string ConControl::ChangedValuesDocument(bool changedOnly, bool typedOnly) {
    std::string xmlText;
    m_bTypedOnly = typedOnly;
    const auto failure = com::trap([&] {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        const auto typeOf = [&](const std::string& name) { return m_objParameterManager->GetParameterType(name); };
        const auto add = [&](const std::string& name, const com::Variant& putIn, const com::Variant& compared) {
            addRow(*document, changedOnly, name, typeOf(name), putIn, compared);
        };
        const auto addText = [&](const std::string& name, const com::Variant& shown) { add(name, shown, shown); };

        if (m_objParameterManager->IsParentQX512()) {
            // A box left as it was shown stands for the stored mode, whatever number above 0 (or
            // not) it is; only a changed tick writes 1 or 0.
            const com::Variant storedMode = value("HART_READ_ONLY_MODE");
            const int16_t stored = com::IsNumeric(storedMode) ? com::CInt(storedMode) : int16_t{0};
            const bool ticked = ChkBox_HARTReadOnly->value() == ui::CheckBox::kChecked;
            const int16_t mode = ticked == (stored > 0) ? stored : static_cast<int16_t>(ticked ? 1 : 0);
            addRow(*document, changedOnly, "HART_READ_ONLY_MODE", fdt::fdt_byte, com::Variant(mode),
                   com::Variant(com::RTrim(std::to_string(mode))));
        }
        add("TAG", txtTag->text(), com::RTrim(txtTag->text()));
        add("DESCRIPTOR", txtDescriptor->text(), com::RTrim(txtDescriptor->text()));
        // A number shown as the data set holds it ("-/-" for one never read) goes back unchanged.
        const auto addWhole = [&](const std::string& name, const ui::TextBox& box) {
            addText(name, box.text() == storedText(name) ? value(name) : com::Variant(box.text()));
        };
        addWhole("TRANSDUCER_SERIAL_NO", *txtTransducerSerialNo);
        addWhole("FINAL_ASSY_NUMBER", *txtFinalAssemblyNo);
        add("MESSAGE", txtMessage->text(), com::RTrim(txtMessage->text()));
        addText("DATE", cmbDate->list(std::max(cmbDate->listIndex(), 0)));

        // A list without a chosen line has nothing to write: the row is left out. "-/-" holding
        // the device's own code gives that code back, so a code no table line shows stays as it is.
        const auto addCode = [&](const std::string& name, const controls::CodeList& codes, const ui::ComboBox& list) {
            if (const auto code = codes.ChosenCode(list))
                addText(name, com::Variant(*code));
        };
        addCode("PV_RANGE_UNITS_CODE", m_rangeUnitCodes, *cmbRangeUnit);
        addCode("PV_UNITS", m_pvUnitCodes, *cmbPVUnit);

        if (const auto code = m_transferFunctionCodes.ChosenCode(*cmbTransferFunction)) {
            addText("XFER_FNCT_CODE", com::Variant(*code));
        } else if (!changedOnly && (!typedOnly || wasTyped("XFER_FNCT_CODE"))) {
            // "-/-" that holds nothing is no choice: only the full document says -1.
            document->DtmVariables()->Add(
                PandevDtm::CreateVariable("XFER_FNCT_CODE", typeOf("XFER_FNCT_CODE"), com::Variant(int16_t{-1})));
        }

        // A number left alone stays out: a command carrying it takes the data set's own value,
        // bit for bit, where its shown text could be another single or no number at all.
        const auto addNumber = [&](const char* name, const ui::TextBox& box) {
            if (box.text() == com::CStr(value(name)) || box.text() == storedText(name))
                return;
            const auto typed = controls::ValueOfTypedText(fdt::fdt_float, box.text());
            addText(name, typed ? typed.value : com::Variant(box.text()));
        };
        addNumber("LOWER_RANGE_VALUE", *txtLowerRange);
        addNumber("UPPER_RANGE_VALUE", *txtUpperRange);
        addNumber("DAMP_VALUE", *txtDamping);
        // The long tag left as shown goes back as the data set holds it: its codes without a
        // character are shown by their codes.
        addText("LONG_TAG", com::RTrim(txtLongTag->text()) == com::RTrim(storedText("LONG_TAG"))
                                ? value("LONG_TAG")
                                : com::Variant(txtLongTag->text()));

        if (isHart7()) {
            const std::string storedCountry = com::Trim(com::CStr(value("COUNTRY_CODE")));
            if (storedCountry.empty() || storedCountry.size() == 4)
                addText("COUNTRY_CODE", com::Variant(chosenCountryNumber()));
            addCode("SI_UNITS", m_siUnitCodes, *CmbSIUnits);
            // A clock the user left alone is the device's, however far it ran since it was shown:
            // only a picker the user changed (marked) enters the data set.
            if (HasChangeMark(*DTPRealDate))
                addText("CURRENT_DATE", clockShown(*DTPRealDate));
            if (HasChangeMark(*DTPRealTime))
                addText("CURRENT_TIME_OF_DAY", clockShown(*DTPRealTime));
        }
        if (const auto box = documentLinkBox())
            addText("ZEB_DOCUMENT_LINK", box->text());

        if (document->DtmVariables()->Count() == 0)
            return;
        fdt::VariablesConverter converter;
        if (!converter.Write(document, xmlText))
            xmlText.clear();
    });
    m_bTypedOnly = false;
    if (failure) {
        // An Apply that does nothing must say so.
        xmlText.clear();
        if (m_objUserMessageService)
            m_objUserMessageService->ShowMessage(failure->description(), text(kCaptionText));
    }
    return xmlText;
}

int16_t ConControl::chosenCountryNumber() {
    if (showsDeviceCountryCode()) {
        // "-/-" and the line of a code that names no country are the device's own code: it goes
        // back as it came.
        const std::string stored = com::Trim(com::CStr(value("COUNTRY_CODE")));
        return com::IsNumeric(com::Variant(stored)) ? com::CInt(com::Variant(stored)) : int16_t{0};
    }
    if (!m_objCountryTable || CmbCountryCode->listIndex() < 0)
        return 0;
    const std::string code = com::Trim(m_objCountryTable->countryCode(CmbCountryCode->text()));
    if (code.empty())
        return 0;
    if (!m_objLetterCoder)
        m_objLetterCoder = std::make_shared<fdt::CharacterCodeConverter>();
    const std::string number = std::to_string(m_objLetterCoder->code(code.substr(0, 1))) +
                               std::to_string(m_objLetterCoder->code(code.substr(code.size() - 1)));
    return com::CInt(com::Variant(number));
}

bool ConControl::DocumentLinkChanged() {
    const auto box = documentLinkBox();
    return box && com::Trim(box->text()) != com::Trim(com::CStr(value("ZEB_DOCUMENT_LINK")));
}

void ConControl::DocumentLinkApplied() {
    if (m_objFunctionManager)
        m_objFunctionManager->ResetFunctions();
}

bool ConControl::HasChanges() {
    const auto typedText = [&](const ui::TextBox& box, const char* name) {
        return HasChangeMark(box) && com::RTrim(box.text()) != com::RTrim(com::CStr(value(name))) &&
               com::RTrim(box.text()) != com::RTrim(storedText(name));
    };
    const auto typedNumber = [&](const ui::TextBox& box, const char* name) {
        return HasChangeMark(box) && box.text() != storedText(name);
    };
    if (typedText(*txtTag, "TAG") || typedText(*txtDescriptor, "DESCRIPTOR") || typedText(*txtMessage, "MESSAGE") ||
        typedText(*txtLongTag, "LONG_TAG"))
        return true;
    if (typedNumber(*txtTransducerSerialNo, "TRANSDUCER_SERIAL_NO") ||
        typedNumber(*txtFinalAssemblyNo, "FINAL_ASSY_NUMBER") || typedNumber(*txtLowerRange, "LOWER_RANGE_VALUE") ||
        typedNumber(*txtUpperRange, "UPPER_RANGE_VALUE") || typedNumber(*txtDamping, "DAMP_VALUE"))
        return true;
    if (HasChangeMark(*cmbDate) && cmbDate->list(0) != com::CStr(value("DATE")))
        return true;
    const auto codeDiffers = [&](const controls::CodeList& codes, const ui::ComboBox& list, const char* name) {
        return HasChangeMark(list) && list.listIndex() >= 0 && codes.Differs(list, com::CInt(value(name)));
    };
    if (codeDiffers(m_transferFunctionCodes, *cmbTransferFunction, "XFER_FNCT_CODE") ||
        codeDiffers(m_rangeUnitCodes, *cmbRangeUnit, "PV_RANGE_UNITS_CODE") ||
        codeDiffers(m_pvUnitCodes, *cmbPVUnit, "PV_UNITS"))
        return true;
    return DocumentLinkChanged();
}

} // namespace PandevControls
