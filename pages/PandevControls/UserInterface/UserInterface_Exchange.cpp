// What flows between the screen and the core: typed values checked and filtered, Read and Write,
// the designed buttons' device functions, the core's Get and Put, and the end of an access.
#include "PandevControls/UserInterface/UserInterface.h"

#include "PandevTables/Server.h"
#include "PandevTables/TableEntry.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDAccessInformation/CXML_DevFunction.h"
#include "ZEBPDAccessInformation/CXML_Information.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "ZEBPDFunctionAccess/CXMLLoad.h"
#include "ZEBPDFunctionAccess/CXML_DevFunction.h"
#include "ZEBPDFunctionAccess/CXML_Values.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXML_Access.h"
#include "ZEBPDParameterAccess/CXML_Parameter.h"
#include "common/ValueTexts.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ShownValue.h"
#include "core/parameters/ParameterManager.h"
#include "dataaccess/IZEBDataAccess.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/EnumeratorEntry.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "ui/ButtonControl.h"
#include "ui/CheckBox.h"
#include "ui/CommandButton.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <optional>

namespace PandevControls {

namespace {

using ScreenPlayer::ControlWrapper;
constexpr const char* kUserInterfaceExchangeSource = "UserInterface";

// Buttons and other controls fail this test, so they never enter the map that valueFields builds,
// and neither a read, a write nor Get asks them for a parameter's value.
bool isValueField(const ControlWrapper& wrapper) {
    return wrapper.ControlType() == ScreenPlayer::aTextBoxControl ||
           wrapper.ControlType() == ScreenPlayer::aSliderControl;
}

// The data types whose typed values are filtered and stored; others keep the text as typed.
bool filtered(fdt::Fdt_dataType type) {
    return type == fdt::fdt_byte || type == fdt::fdt_float || type == fdt::fdt_unsigned ||
           type == fdt::fdt_packedAscii || type == fdt::fdt_hexString;
}

// Turns a loader's result and error text into a raised error: a document that cannot be built or
// loaded ends the enclosing com::trap block at once, and the handler behind it shows the loader's
// reason.
void raiseIfFailed(bool ok, const std::string& error) {
    if (!ok)
        com::raise(com::err::InvalidProcedureCall, kUserInterfaceExchangeSource, error);
}

} // namespace

// Takes the control as it stands, without conversion: a slider's position as a 32-bit integer, a
// text box's content as text. Where there is nothing to take, the result has an empty CStr text,
// which Write skips and Get reports as not received.
com::Variant UserInterface::fieldValue(const ControlWrapper& wrapper) {
    if (wrapper.ControlType() == ScreenPlayer::aSliderControl) {
        // A slider at a position of its own holds no value: there is nothing to send.
        if (!wrapper.Slider() || !wrapper.SliderHoldsValue())
            return com::Variant();
        return com::Variant(static_cast<int32_t>(wrapper.Slider()->value()));
    }
    return com::Variant(wrapper.TextBox() ? wrapper.TextBox()->text() : std::string());
}

// A placeholder means "no value" only until the user edits the field. Once its key is in
// m_editedFields, the same characters count as typed input and are converted or refused like any
// other text, not silently passed over.
bool UserInterface::showsNoValue(const ControlWrapper& wrapper) const {
    return !m_editedFields.contains(wrapper.Key()) && controls::IsPlaceholderText(com::CStr(fieldValue(wrapper)));
}

// Groups the fields by their control's tag, which the callers look up by parameter name. Within a
// group the fields keep the order of Wrappers(). A group exists only once a field was put into it,
// so front() in Get has an element to return.
std::unordered_map<std::string, std::vector<std::shared_ptr<ControlWrapper>>> UserInterface::valueFields() const {
    std::unordered_map<std::string, std::vector<std::shared_ptr<ControlWrapper>>> fields;
    const auto& wrappers = Visualization->Wrappers();
    for (long i = 1; i <= wrappers->Count(); ++i) {
        const auto& wrapper = wrappers->Item(i);
        if (isValueField(*wrapper) && wrapper->Control())
            fields[wrapper->Control()->tag()].push_back(wrapper);
    }
    return fields;
}

// --- typed values ---

void UserInterface::Visualization_ValidateSingleData(const std::shared_ptr<ControlWrapper>& wrapper,
                                                     const std::string& name, com::Variant& value) {
    // Marked before the checks below, so input of a type that is not filtered counts as edited
    // too. The mark goes when ShowParameterAccess or showNotBrought puts another text into the
    // field.
    m_editedFields.insert(wrapper->Key());
    const auto failure = com::trap([&] {
        if (!m_objAccessInformation)
            return;
        const auto parameter = controls::FindParameterByName(name, *m_objAccessInformation->Parameter());
        // Fields with a code table are left as typed, because BuildParameterAccess matches their
        // text against the table when the value is sent.
        if (!parameter || parameter->tableCode() != 0 || !filtered(parameter->dataType()))
            return;
        // An error from the filter or from storing leaves this block and leads to the restore
        // below, so that refused input does not stay in the field.
        wrapper->StoreNewValue(controls::FilterValueText(parameter->dataType(), value));
    });
    if (!failure)
        return;
    // Trapped on its own, so that a failing restore cannot keep the message about the refused
    // value from the user.
    com::trap([&] { wrapper->RestoreOldValue(); });
    ShowErrorMessage(PageText(kCheckFailedText) + ": " + failure->description() + ": " + name, false);
}

// --- entries ---

bool UserInterface::takeHeldValue(ZEBPDAccessInformation::CXML_Parameter& parameter, com::Variant& value) {
    // A text equal to the one the data set's value is shown as counts as unchanged. The held value
    // then replaces it, so no digits or codes are lost by turning a display text back into a
    // value. The caller's value is altered only when the result is true.
    const auto held = m_objParameterManager->GetParameterValue(parameter.name());
    if (!held.hasValue() || com::CStr(value) != storedText(parameter))
        return false;
    value = held.held();
    return true;
}

// Gives the value one of three ways in: as held, through the code table, or parsed from the typed
// text. The entry is returned even when the value was refused, so a caller must test errorText
// before using it. The value is changed in place to what goes into the entry.
std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter> UserInterface::BuildParameterAccess(
    ZEBPDAccessInformation::CXML_Parameter& parameter, com::Variant& value, std::string& errorText, bool asHeld) {
    errorText.clear();
    auto entry = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
    const auto failure = com::trap([&] {
        entry->id(parameter.id());
        entry->tableCode(parameter.tableCode());
        const auto variable = PandevDtm::CreateVariable(parameter.name(), parameter.dataType());
        variable->setDescriptor(parameter.descriptor());
        if (const auto held = variable->Value()) {
            held->setReadAccess(parameter.readAccess());
            held->setWriteAccess(parameter.writeAccess());
            if (const auto variant = held->XML_Variant())
                variant->setByteLength(parameter.byteLength());
        }
        entry->DtmVariable(variable);
        // A held value is already the data set's own value or code. Parsing it as text or looking
        // it up in the table could refuse it or change it, so both are passed by.
        if (asHeld) {
            PandevDtm::SetVariableValue(variable, value);
            return;
        }
        if (parameter.tableCode() != 0) {
            // The data set's own code when the text is its text: a text several codes share, or
            // "-/-" for a code the table lacks, goes back as the code it was shown for.
            std::optional<int32_t> held;
            // Trapped on its own: a missing held value, or one that is no number, leaves the
            // optional empty and the lookup goes on by the text alone, where an error would
            // otherwise end the whole entry.
            com::trap([&] { held = com::CLng(m_objParameterManager->GetParameterValue(parameter.name()).held()); });
            const auto table = m_objTableServer->GetTable(parameter.tableCode());
            if (const auto code = table ? controls::CodeOfText(*table, com::CStr(value), held) : std::nullopt)
                value = com::Variant(*code);
            // Where the lookup gave no code, a numeric text stands as the code itself: "7" passes,
            // while a word without a code sets errorText and the variable gets no value.
            if (!com::IsNumeric(value)) {
                errorText = PageText(kNotInTableText) + ": " + parameter.name();
                return;
            }
        } else {
            // A refusal is handed back in errorText and not raised, so a caller working through
            // many fields can leave out this one and go on with the rest.
            const auto typed = controls::ValueOfTypedText(parameter.dataType(), com::CStr(value), parameter.byteLength());
            if (!typed) {
                errorText = PageText(kConvertFailedText) + ": " + parameter.name() + ": " + typed.refusal;
                return;
            }
            value = typed.value;
        }
        PandevDtm::SetVariableValue(variable, value);
    });
    // Errors raised by a conversion end up in errorText as well, which leaves the callers one
    // place to look for a failure.
    if (failure)
        errorText = PageText(kConvertFailedText) + ": " + failure->description() + ": " + parameter.name();
    return entry;
}

// Get comes here with a value that ValueOfTypedText refused. No table code is copied, because Get
// takes this way only for parameters whose table code is 0. Letters typed into a float field, for
// example, give no number and travel as an ASCII text.
std::shared_ptr<ZEBPDParameterAccess::CXML_Parameter>
UserInterface::typedAsGiven(ZEBPDAccessInformation::CXML_Parameter& parameter, const std::string& text) {
    // A number for a number field as that number in the field's type; any other text as a text
    // (a number typed for a date is no date).
    const auto number = fdt::IsNumberDataType(parameter.dataType()) ? controls::TypedNumber(text) : std::nullopt;
    auto entry = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
    entry->id(parameter.id());
    auto variable = PandevDtm::CreateVariable(parameter.name(), number ? parameter.dataType() : fdt::fdt_ascii);
    variable->setDescriptor(parameter.descriptor());
    PandevDtm::SetVariableValue(variable, number ? com::Variant(*number) : com::Variant(text));
    entry->DtmVariable(variable);
    return entry;
}

// --- Read and Write ---

void UserInterface::ButtonControl_Read() {
    ShowInfoMessage(PageText(kReadStatusText), true);
    ReadScreenParameters();
}

void UserInterface::ButtonControl_Write() { WriteScreenParameters(); }

// True means only that the request was handed to the data access; the values arrive through Put,
// and FinishAccess ends the busy state. False covers a failure as well as a screen with nothing to
// read.
bool UserInterface::ReadScreenParameters() {
    bool sent = false;
    const auto failure = com::trap([&] {
        auto request = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
        const auto fields = valueFields();
        const auto& parameters = m_objAccessInformation->Parameter();
        for (long i = 1; i <= parameters->Count(); ++i) {
            const auto& parameter = parameters->Item(i);
            const auto bound = fields.find(parameter->name());
            if (!parameter->readAccess() || bound == fields.end())
                continue;
            // A parameter shown by two fields is asked for twice.
            for (size_t n = 0; n < bound->second.size(); ++n)
                request->Parameter()->Add(parameter);
        }
        // Leaves before EnterBusy: no access starts, so no end of access would come to lift the
        // busy state.
        if (request->Parameter()->Count() == 0) {
            ShowInfoMessage(PageText(kNothingToReadText), false);
            return;
        }
        std::string text;
        ZEBPDAccessInformation::CXMLLoad loader;
        raiseIfFailed(loader.GenerateXML(text, request), loader.errorString());
        // The busy state and the list of awaited names are set up before ReadParameter is called,
        // so that a Put or an end of access arriving during the call finds both in place.
        EnterBusy();
        m_notBrought.clear();
        // A parameter asked for twice needs to arrive only once: ShowParameterAccess strikes the
        // name out at the first entry that brings it without an error.
        for (long i = 1; i <= request->Parameter()->Count(); ++i)
            m_notBrought.insert(request->Parameter()->Item(i)->name());
        if (!m_objDataAccess->ReadParameter(m_sConnectionId, m_sInvokeId, text))
            com::raise(com::err::InvalidProcedureCall, kUserInterfaceExchangeSource, "FunctionCall");
        sent = true;
    });
    if (failure) {
        // No read is under way after a failure. Names left here would make a later failed access
        // replace the values of these fields. LeaveBusy also runs when the error came before
        // EnterBusy, where it just sets the controls to their idle state again.
        m_notBrought.clear();
        LeaveBusy();
        ShowErrorMessage(PageText(kReadFailedText) + ": " + failure->description(), false);
    }
    return sent;
}

// Works field by field, not parameter by parameter: a parameter shown by two fields gives two
// entries. Empty fields and those showing no value are passed over silently, while a value that
// cannot be converted is reported and the rest is still sent.
void UserInterface::WriteScreenParameters() {
    ShowInfoMessage(PageText(kWriteStatusText), true);
    m_bWriteLeftValueOut = false;
    const auto failure = com::trap([&] {
        auto document = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
        const auto fields = valueFields();
        const auto& parameters = m_objAccessInformation->Parameter();
        for (long i = 1; i <= parameters->Count(); ++i) {
            auto& parameter = *parameters->Item(i);
            const auto bound = fields.find(parameter.name());
            if (!parameter.writeAccess() || bound == fields.end())
                continue;
            for (const auto& field : bound->second) {
                if (showsNoValue(*field))
                    continue;
                com::Variant value = fieldValue(*field);
                if (com::CStr(value).empty())
                    continue;
                std::string errorText;
                // Must come before BuildParameterAccess: it may swap the text for the held value,
                // and its result tells the builder not to parse that value again.
                const bool held = takeHeldValue(parameter, value);
                const auto entry = BuildParameterAccess(parameter, value, errorText, held);
                if (!errorText.empty()) {
                    ShowErrorMessage(errorText, false);
                    // Remembered until the access ends: FinishAccess then reports a failure even
                    // if the device accepted everything that was sent.
                    m_bWriteLeftValueOut = true;
                    continue;
                }
                document->Parameter()->Add(entry);
            }
        }
        if (document->Parameter()->Count() == 0) {
            // No access follows, so no FinishAccess will take the mark. Left set, it would make
            // the next successful access count as failed.
            m_bWriteLeftValueOut = false;
            ShowInfoMessage(PageText(kNothingToWriteText), false);
            return;
        }
        std::string text;
        ZEBPDParameterAccess::CXMLLoad loader;
        raiseIfFailed(loader.GenerateXML(text, document), loader.errorString());
        EnterBusy();
        // A false result is a refusal without a raised error, so the busy state is taken back
        // here. After a successful call the screen stays busy until FinishAccess.
        if (!m_objDataAccess->WriteParameter(m_sConnectionId, m_sInvokeId, text)) {
            m_bWriteLeftValueOut = false;
            LeaveBusy();
            ShowErrorMessage(PageText(kWriteFailedText), false);
        }
    });
    if (failure) {
        m_bWriteLeftValueOut = false;
        LeaveBusy();
        ShowErrorMessage(PageText(kWriteFailedText) + ": " + failure->description(), false);
    }
}

// --- device functions ---

void UserInterface::Visualization_ControlClick(const std::string& sourceName) { RunDeviceFunctions(sourceName); }

// Gathers the commands kept for the clicked button into one document and hands it over in a single
// ExecuteFunction call. A function the access information does not list is reported and left out;
// if none remains, nothing is sent and the screen does not go busy.
void UserInterface::RunDeviceFunctions(const std::string& sourceName) {
    // A click on the screen itself comes with the visualization's own key and belongs to no
    // button.
    if (sourceName == Visualization->Key())
        return;
    const auto wrapper = Visualization->MyWrapper(sourceName);
    if (!wrapper || wrapper->ControlType() != ScreenPlayer::aButtonControl || !wrapper->CommandButton())
        return;
    ShowInfoMessage(PageText(kButtonText) + " " + wrapper->CommandButton()->caption(), true);
    const auto kept = m_buttonCommands.find(wrapper->Key());
    if (kept == m_buttonCommands.end())
        return;
    const auto failure = com::trap([&] {
        auto document = std::make_shared<ZEBPDFunctionAccess::CXML_Values>();
        const auto& functions = m_objAccessInformation->DevFunction();
        for (const auto& command : kept->second) {
            // Number 5 with extension "2" appears in the messages as 5(2).
            const std::string label = std::to_string(command.number) + "(" + command.extension + ")";
            std::shared_ptr<ZEBPDAccessInformation::CXML_DevFunction> found;
            for (long i = 1; i <= functions->Count() && !found; ++i) {
                const auto entry = functions->Item(i)->EnumeratorEntry();
                // The number and the index must both match, since one function number can occur
                // with several extensions. The loop condition stops the search at the first match.
                if (entry && com::CLng(com::Variant(entry->name())) == command.number &&
                    entry->index() == com::CLng(com::Variant(command.extension)))
                    found = functions->Item(i);
            }
            if (!found) {
                ShowErrorMessage("\t" + PageText(kNoDeviceFunctionText) + " " + label, false);
                continue;
            }
            ShowInfoMessage("\t" + PageText(kDeviceFunctionText) + " " + label + "/" + found->comment(), false);
            auto function = std::make_shared<ZEBPDFunctionAccess::CXML_DevFunction>();
            for (const auto& [name, written] : command.parameters) {
                // An unknown parameter name raises an error and so ends the whole run before
                // anything is sent, whereas an unknown function is merely skipped.
                const auto parameter = com::required(
                    controls::FindParameterByName(name, *m_objAccessInformation->Parameter()), kUserInterfaceExchangeSource,
                    "The DTM has no parameter " + name);
                com::Variant value(written);
                std::string errorText;
                const auto entry = BuildParameterAccess(*parameter, value, errorText);
                if (!errorText.empty()) {
                    ShowErrorMessage(errorText, false);
                    continue;
                }
                function->DtmVariable()->Add(entry->DtmVariable());
                ShowInfoMessage("\t\t" + name + "(" + PageText(kValueText) + "=\"" + written + "\")", false);
            }
            function->EnumeratorEntry(found->EnumeratorEntry());
            function->comment(found->comment());
            document->DevFunction()->Add(function);
        }
        if (document->DevFunction()->Count() == 0)
            return;
        std::string text;
        ZEBPDFunctionAccess::CXMLLoad loader;
        raiseIfFailed(loader.GenerateXML(text, document), loader.errorString());
        EnterBusy();
        // Kept before the call, because the core may ask for values through Get while the function
        // runs, and notReceivedText then names the button. FinishAccess clears it.
        m_sRunningButton = wrapper->CommandButton()->caption();
        if (!m_objDataAccess->ExecuteFunction(m_sConnectionId, m_sInvokeId, text)) {
            // A refused call leaves no running function, so the caption must go, or a later
            // message about a lacking value would blame this button.
            m_sRunningButton.clear();
            LeaveBusy();
            ShowErrorMessage(PageText(kFunctionFailedText), false);
        }
    });
    if (failure)
        ShowErrorMessage(PageText(kFunctionFailedText) + ": " + failure->description() + ": " + sourceName, false);
}

// --- the core's callbacks ---

bool UserInterface::Put(const std::string& parameterAccess, const std::string&) {
    // After the release the core may still call back; the answer is then false and no control is
    // touched.
    if (released())
        return false;
    // Passing false lets values from the core replace typed text as well, even where it has not
    // been written yet.
    return ShowParameterAccess(parameterAccess, false);
}

// The result says whether the document could be loaded and shown. An entry with a communication
// error is reported in the pane but does not make it false.
bool UserInterface::ShowParameterAccess(const std::string& text, bool onlyUnedited) {
    const auto failure = com::trap([&] {
        std::shared_ptr<ZEBPDParameterAccess::CXML_Access> document;
        ZEBPDParameterAccess::CXMLLoad loader;
        raiseIfFailed(loader.LoadXML(text, document, m_objSchemaCache), loader.errorString());
        const auto fields = valueFields();
        const auto& entries = document->Parameter();
        for (long i = 1; i <= entries->Count(); ++i) {
            auto& entry = *entries->Item(i);
            // The name of such an entry stays in m_notBrought, so that after a failed read
            // showNotBrought removes the old value from its fields.
            if (const auto error = entry.CommunicationError()) {
                ShowErrorMessage(PageText(kFunctionErrorText) + ": " + error->description(), false);
                continue;
            }
            const auto variable = entry.DtmVariable();
            if (!variable)
                continue;
            m_notBrought.erase(variable->name());
            const auto bound = fields.find(variable->name());
            if (bound == fields.end())
                continue;
            // Formed once per entry, so two fields bound to the same parameter show the same text.
            const com::Variant shown = controls::ParameterDisplayText(
                entry, *m_objTableServer,
                PandevDtm::ShownOriginOf(*m_objParameterManager->ParameterListManager(), variable->name()));
            for (const auto& field : bound->second) {
                // Decided for each field: one the user has typed into keeps its text and its mark,
                // while another field of the same parameter still takes the new value.
                if (onlyUnedited && m_editedFields.contains(field->Key()))
                    continue;
                if (field->ControlType() == ScreenPlayer::aSliderControl)
                    field->StoreNewValue(shown);
                else if (field->TextBox())
                    field->TextBox()->setText(com::CStr(shown));
                // The field now shows a value that was not typed, so showsNoValue may again take a
                // placeholder in it for "no value".
                m_editedFields.erase(field->Key());
            }
        }
    });
    if (failure)
        ShowErrorMessage(PageText(kPutFailedText) + ": " + failure->description(), false);
    return !failure;
}

// Answers the core's request for values with what the screen shows. Type, table code and byte
// length come from the request's own parameters. Values that are lacking or refused are reported
// and left out, and an empty string is the answer when nothing remains, on an error and after the
// release.
std::string UserInterface::Get(const std::string& accessInformation) {
    if (released())
        return "";
    std::string answer;
    const auto failure = com::trap([&] {
        std::shared_ptr<ZEBPDAccessInformation::CXML_Information> request;
        ZEBPDAccessInformation::CXMLLoad loader;
        raiseIfFailed(loader.LoadXML(accessInformation, request, m_objSchemaCache), loader.errorString());
        auto document = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
        const auto fields = valueFields();
        const auto& asked = request->Parameter();
        for (long i = 1; i <= asked->Count(); ++i) {
            auto& parameter = *asked->Item(i);
            const auto bound = fields.find(parameter.name());
            // A field that shows no value was ever read gives none and says nothing: the DTM names
            // what a write then lacks.
            if (bound != fields.end() && showsNoValue(*bound->second.front()))
                continue;
            // Where several fields show the parameter, the first in the screen's order speaks for
            // it; a write, by contrast, takes each of them.
            com::Variant value = bound == fields.end() ? com::Variant() : fieldValue(*bound->second.front());
            if (bound == fields.end() || com::CStr(value).empty()) {
                ShowErrorMessage(notReceivedText(parameter.name(), bound != fields.end()), false);
                continue;
            }
            std::string errorText;
            // Asked before the typed text is judged, because an unchanged value goes back as held
            // and needs no parsing.
            const bool held = takeHeldValue(parameter, value);
            // A typed value its field cannot take goes to the DTM as typed: its judge names the
            // field and why, and nothing is sent. Left out, the DTM could only say that no value came.
            if (!held && parameter.tableCode() == 0 &&
                !controls::ValueOfTypedText(parameter.dataType(), com::CStr(value), parameter.byteLength())) {
                document->Parameter()->Add(typedAsGiven(parameter, com::CStr(value)));
                continue;
            }
            const auto entry = BuildParameterAccess(parameter, value, errorText, held);
            if (!errorText.empty()) {
                ShowErrorMessage(errorText, false);
                continue;
            }
            document->Parameter()->Add(entry);
        }
        if (document->Parameter()->Count() == 0)
            return;
        ZEBPDParameterAccess::CXMLLoad writer;
        raiseIfFailed(writer.GenerateXML(answer, document), writer.errorString());
    });
    if (failure) {
        ShowErrorMessage(PageText(kGetFailedText) + ": " + failure->description(), false);
        // Returns an empty string and not the answer, which the writer may have begun to fill
        // before it failed.
        return "";
    }
    return answer;
}

// A value a designed button's command needs and the screen has no field for is the screen's
// author's to mend: the message names the button and the field it lacks.
std::string UserInterface::notReceivedText(const std::string& name, bool onScreen) const {
    std::string text = PageText(kNotReceivedText) + " " + name;
    // The button is named only when the screen has no field for the parameter and a function is
    // running. An empty field gets the short message, since the user can fill it.
    if (!onScreen && !m_sRunningButton.empty())
        text += ". The button \"" + m_sRunningButton + "\" needs a field for " + name + " on the screen.";
    return text;
}

void UserInterface::OnAccessFinished(const std::string&, bool result) { FinishAccess(result); }

// A value the failed read did not bring is not the one an earlier read showed: left standing, it
// would pass for this read's.
void UserInterface::showNotBrought() {
    // Only a read fills this set, so a failed write or device function leaves the fields as they
    // are.
    if (m_notBrought.empty())
        return;
    const auto fields = valueFields();
    for (const auto& name : m_notBrought) {
        const auto bound = fields.find(name);
        if (bound == fields.end())
            continue;
        for (const auto& field : bound->second) {
            if (field->ControlType() == ScreenPlayer::aSliderControl)
                field->StoreNewValue(com::Variant(std::string(PandevDtm::kNoValueText)));
            else if (field->TextBox())
                field->TextBox()->setText(PandevDtm::kNoValueText);
            // Without the mark showsNoValue judges the field by its text again, so the text set
            // here is not taken for the user's input.
            m_editedFields.erase(field->Key());
        }
    }
}

// Ends the access that EnterBusy began, whether it was a read, a write or a device function, and
// decides whether cyclic reading goes on.
void UserInterface::FinishAccess(bool result) {
    if (released())
        return;
    m_sRunningButton.clear();
    // What the write left out was not written, whatever the device did with the rest.
    result = result && !std::exchange(m_bWriteLeftValueOut, false);
    if (!result)
        showNotBrought();
    // Cleared only after showNotBrought has used the names, and after a success too, so that none
    // carries over into the next access.
    m_notBrought.clear();
    // A failure switches cyclic reading off. It has to happen before the two tests of the box
    // below, which then end the busy state and stop the timer.
    if (!result)
        checkCyclical->setValue(0);
    // While the box is ticked the screen stays busy between two cyclic reads, and no message about
    // the end of each one is shown.
    if (checkCyclical->value() == 0) {
        ShowInfoMessage(PageText(result ? kAccessEndedText : kAccessFailedText), true);
        LeaveBusy();
    }
    TimerCyclical->setEnabled(checkCyclical->value() == 1);
    m_bCyclicReadPending = false;
}

} // namespace PandevControls
