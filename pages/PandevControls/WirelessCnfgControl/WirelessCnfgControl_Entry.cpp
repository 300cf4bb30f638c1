// The editable half of the wireless page: entry rules, change marks, validation, the variables
// document of the write, and the write itself.
#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"

#include "PandevControls/common/WriteEnds.h"
#include "controls/common/ValueTexts.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"
#include "plinth/UserMessageService.h"
#include "ui/Colors.h"
#include "ui/Font.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/SecretTexts.h"
#include "xml/Base64.h"
#include "xml/HexBinary.h"

#include <algorithm>
#include <optional>

namespace PandevControls {

namespace {

constexpr const char* kKeyValue = "KEY_VAL";
constexpr size_t kKeySectionLength = 8;
constexpr const char* kNetworkId = "NETWORK_ID";
constexpr int kHighestHours = 24;
constexpr int kHighestMinutesOrSeconds = 60;
constexpr int16_t kWirelessCnfgControlEntryBackspace = 8;

// Message ids of the validation; the title of every message.
constexpr int16_t kMessageTitle = 2760;
constexpr int16_t kBadNetworkId = 2761;
constexpr int16_t kBadKeySection = 2762;
constexpr int16_t kBadShedTime = 2763;
constexpr int16_t kMissingMinutes = 2764;
constexpr int16_t kMissingSeconds = 2765;
constexpr int16_t kIncompleteKey = 2766;
constexpr int16_t kBadMinutes = 2768;
constexpr int16_t kBadSeconds = 2769;
constexpr int16_t kWirelessCnfgControlEntryWritingText = 1615;
constexpr int16_t kWirelessCnfgControlEntryNotWrittenText = 1614;

bool isDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number of a time box; nothing for a text that is no whole number (it can only be pasted).
std::optional<int> boxNumber(const ui::TextBox& box) {
    const std::string text = com::Trim(box.text());
    if (!isDigits(text) || text.size() > 2)
        return std::nullopt;
    return std::stoi(text);
}

// A box that shows no value ("-/-" for a shed time never read) holds nothing typed either.
bool isEmpty(const ui::TextBox& box) {
    const std::string text = com::Trim(box.text());
    return text.empty() || controls::IsPlaceholderText(text);
}

std::string twoDigits(const ui::TextBox& box) {
    const std::string text = com::Trim(box.text());
    return text.size() < 2 ? std::string(2 - text.size(), '0') + text : text;
}

} // namespace

// --- entry ---

void WirelessCnfgControl::markChanged(ui::TextBox& box, bool changed) {
    box.font()->setUnderline(changed);
    box.setForeColor(changed ? ui::kColorHighlight : ui::kColorWindowText);
}

// The focus always leaves: the box only shows whether it differs from the data set.
void WirelessCnfgControl::txtNetworkId_Validate(bool&) { checkNetworkId(); }

void WirelessCnfgControl::checkNetworkId() {
    // The box differs from what the page shows of the data set: "-/-" for a network id never read.
    const std::string stored = m_objParameterManager->GetParameterValue("NETWORK_ID").text();
    const bool changed = stored != txtNetworkId->text() || m_objParameterManager->ValueNotWritten("NETWORK_ID");
    markChanged(*txtNetworkId, changed);
    m_bNetworkIdChanged = changed;
}

void WirelessCnfgControl::txtJoinKey_GotFocus(int index) { SelectAllText(*keyBoxes()[static_cast<size_t>(index)]); }

void WirelessCnfgControl::txtJoinKey_Change(int index) {
    const auto boxes = keyBoxes();
    auto& box = *boxes[static_cast<size_t>(index)];
    if (box.text().size() < kKeySectionLength)
        return;
    // A full section is part of the key: masked wherever it might be shown or traced from now on.
    if (IsHexText(com::UCase(box.text())))
        os::SecretTexts::add(box.text());
    CheckJoinKeyChanged(box);
    if (index + 1 < kKeyBoxes)
        boxes[static_cast<size_t>(index) + 1]->SetFocus();
}

std::string WirelessCnfgControl::joinedKey() const {
    std::string joined;
    for (const auto& box : keyBoxes())
        joined += box->text();
    return joined;
}

void WirelessCnfgControl::CheckJoinKeyChanged(ui::TextBox& box) {
    const std::string joined = joinedKey();
    if (joined.empty())
        return;
    // The data set's key in the digits a user types; a key that is no byte array differs.
    std::string stored;
    com::trap([&] { stored = xml::hexEncode(m_objParameterManager->GetParameterValue(kKeyValue).held().bytes()); });
    const bool changed = com::UCase(stored) != com::UCase(joined);
    markChanged(box, changed);
    m_bJoinKeyChanged = changed;
}

void WirelessCnfgControl::txtTime_KeyPress(int16_t& keyAscii) {
    if ((keyAscii < '0' || keyAscii > '9') && keyAscii != kWirelessCnfgControlEntryBackspace)
        keyAscii = 0;
}

bool WirelessCnfgControl::IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool WirelessCnfgControl::IsHexText(const std::string& text) { return std::all_of(text.begin(), text.end(), IsHexDigit); }

void WirelessCnfgControl::SelectAllText(ui::TextBox& box) {
    box.setSelStart(0);
    box.setSelLength(static_cast<int32_t>(box.text().size()));
}

// --- validation ---

bool WirelessCnfgControl::networkIdFits(const std::string& digits) {
    const auto parameter = m_objParameterManager->ParameterListManager()->GetParameterByName(kNetworkId);
    const int32_t size = parameter ? parameter->size() : 0;
    return static_cast<bool>(controls::ValueOfTypedText(m_objParameterManager->GetParameterType(kNetworkId), digits, size));
}

bool WirelessCnfgControl::failRule(int16_t messageId, const std::shared_ptr<ui::TextBox>& focus) {
    m_objUserMessageService->ShowMessage(text(messageId), text(kMessageTitle));
    if (focus)
        com::trap([&] { focus->SetFocus(); });
    return false;
}

bool WirelessCnfgControl::ValidateInput() {
    // Only digits, of a number the network id's field holds: its definition's range, so an id the
    // device sent (65535 in two unsigned bytes) passes as it came.
    const std::string id = txtNetworkId->text();
    if (!id.empty()) {
        const std::string digits = com::Trim(id);
        if (!isDigits(digits) || !networkIdFits(digits))
            return failRule(kBadNetworkId, txtNetworkId);
    }
    const auto boxes = keyBoxes();
    for (const auto& box : boxes)
        if (!isEmpty(*box) && (!IsHexText(com::UCase(box->text())) || box->text().size() < kKeySectionLength))
            return failRule(kBadKeySection, box);
    if (!isEmpty(*txtHours)) {
        const auto hours = boxNumber(*txtHours);
        if (!hours || *hours > kHighestHours)
            return failRule(kBadShedTime, txtHours);
        if (isEmpty(*txtMinutes))
            return failRule(kMissingMinutes, txtMinutes);
        const auto minutes = boxNumber(*txtMinutes);
        if (!minutes || *minutes > kHighestMinutesOrSeconds)
            return failRule(kBadMinutes, txtMinutes);
        if (isEmpty(*txtSeconds))
            return failRule(kMissingSeconds, txtSeconds);
        const auto seconds = boxNumber(*txtSeconds);
        if (!seconds || *seconds > kHighestMinutesOrSeconds)
            return failRule(kBadSeconds, txtSeconds);
        // 24 hours, or 60 minutes or seconds, pass the rules but are no time of day.
        if (*hours == kHighestHours)
            return failRule(kBadShedTime, txtHours);
        if (*minutes == kHighestMinutesOrSeconds)
            return failRule(kBadShedTime, txtMinutes);
        if (*seconds == kHighestMinutesOrSeconds)
            return failRule(kBadShedTime, txtSeconds);
    } else if (optDontAttemptJoin->value() || optJoinnow->value() || optAttempttoJoin->value()) {
        return failRule(kBadShedTime, txtHours);
    }
    const auto empty = std::count_if(boxes.begin(), boxes.end(), [](const auto& box) { return isEmpty(*box); });
    if (empty > 0 && empty < kKeyBoxes) {
        m_bJoinKeyChanged = false;
        return failRule(kIncompleteKey, nullptr);
    }
    // A full key is written even when it equals the data set's; no key at all is never written:
    // an empty key would leave the device unable to join.
    m_bJoinKeyChanged = empty == 0;
    return true;
}

// --- the write ---

std::string WirelessCnfgControl::BuildWirelessVariables() {
    std::string result;
    com::trap([&] {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("REQUIRED");
        auto& variables = *document->DtmVariables();
        const auto typeOf = [this](const char* name) { return m_objParameterManager->GetParameterType(name); };
        if (m_bNetworkIdChanged)
            variables.Add(PandevDtm::CreateVariable("NETWORK_ID", typeOf("NETWORK_ID"), com::Variant(com::Trim(txtNetworkId->text()))));
        if (m_bJoinKeyChanged) {
            const std::string typed = joinedKey();
            const auto key = xml::hexDecode(typed);
            if (!key)
                com::raise(com::err::TypeMismatch, "WirelessCnfgControl", "The join key is no hexadecimal text");
            // Registered before any document or trace can hold it.
            os::SecretTexts::add(typed);
            os::SecretTexts::add(xml::base64Encode(*key));
            variables.Add(PandevDtm::CreateVariable(kKeyValue, typeOf(kKeyValue), com::Variant(*key)));
        }
        const uint8_t mode = optDontAttemptJoin->value() ? 0 : optJoinnow->value() ? 1 : 2;
        // No mode chosen (the device's was never shown) is no mode entered: the join settings go
        // only when the user gives them, never from values the device did not give.
        const bool modeChosen = optDontAttemptJoin->value() || optJoinnow->value() || optAttempttoJoin->value();
        int32_t stored = -1;
        com::trap([&] { stored = com::CLng(m_objParameterManager->GetParameterValue("JOIN_MODE").held()); });
        // Join settings the device refused before are written again.
        if (modeChosen && (stored != mode || m_objParameterManager->ValueNotWritten("JOIN_MODE") ||
                           m_objParameterManager->ValueNotWritten("JOIN_SHED_TIME")))
            m_bJoinSettingsChanged = true;
        // Without a chosen option (a mode the page has none for) the write carries the device's
        // own mode, as the data set holds it.
        if (m_bJoinSettingsChanged && modeChosen)
            variables.Add(PandevDtm::CreateVariable("JOIN_MODE", typeOf("JOIN_MODE"), com::Variant(mode)));
        // Empty boxes (a page that has not shown the device's values yet) write no shed time.
        if (!isEmpty(*txtHours)) {
            const std::string shedTime = twoDigits(*txtHours) + ":" + twoDigits(*txtMinutes) + ":" + twoDigits(*txtSeconds);
            const auto type = typeOf("JOIN_SHED_TIME");
            const auto old = PandevDtm::CreateVariable(
                "JOIN_SHED_TIME", type, com::Variant(com::Trim(com::CStr(m_objParameterManager->GetParameterValue("JOIN_SHED_TIME").held()))));
            auto shed = PandevDtm::CreateVariable("JOIN_SHED_TIME", type, com::Variant(shedTime));
            if (!PandevDtm::VariablesEqual(old, shed)) {
                variables.Add(std::move(shed));
                m_bJoinSettingsChanged = true;
            }
        }
        if (variables.Count() == 0)
            return;
        fdt::VariablesConverter converter;
        if (!converter.Write(document, result))
            result.clear();
    });
    return result;
}

// The join key is left out: it reaches the device with the write and is kept nowhere else.
void WirelessCnfgControl::UpdateParameterList(const std::string& vars) {
    std::shared_ptr<fdt::VariablesDocument> document;
    fdt::VariablesConverter converter;
    if (!converter.Read(vars, document, m_objSchemaCache))
        return;
    const auto list = m_objParameterManager->ParameterListManager();
    for (const auto& variable : *document->DtmVariables()) {
        if (!variable || variable->name() == kKeyValue)
            continue;
        if (PandevDtm::VariablesEqual(variable, list->GetVariableByName(variable->name())))
            continue;
        list->SetValueByName(variable->name(), PandevDtm::GetVariableValue(variable),
                             PandevDtm::GetVariableDataType(variable));
    }
}

void WirelessCnfgControl::ButtonControl_Apply() {
    if (!ValidateInput())
        return;
    const std::string vars = BuildWirelessVariables();
    if (vars.empty() || !m_objParameterManager->VariablesOK(vars))
        return;
    DisableEntry();
    buttonBar()->StatusText(text(kWirelessCnfgControlEntryWritingText));
    buttonBar()->Busy(true);
    UpdateParameterList(vars);
    // Cleared before the write, which may end inside the call (refused before anything went
    // out): its end marks again what it did not write.
    m_bNetworkIdChanged = false;
    m_bJoinKeyChanged = false;
    m_bJoinSettingsChanged = false;
    m_bWriting = true;
    m_toldStatus.clear();
    m_objParameterManager->LoadConfigData(vars, true);
}

// The page closes at once; the write goes on, and a failure of it reaches the frame as an error.
void WirelessCnfgControl::ButtonControl_OK() {
    if (!ValidateInput())
        return;
    const std::string vars = BuildWirelessVariables();
    if (!vars.empty() && m_objParameterManager->VariablesOK(vars)) {
        UpdateParameterList(vars);
        TellFrameOfFailedWrite(m_objParameterManager, kWirelessId, text(kWirelessCnfgControlEntryNotWrittenText));
        m_objParameterManager->LoadConfigData(vars, true);
    }
    closeRequest();
}

} // namespace PandevControls
