// Pending audit-trail records of the changes made to the data set.
#include "core/device/ParameterListManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/Trace.h"

#include "PandevTables/Server.h"
#include "com/Conversions.h"
#include "plinth/ResourceServer.h"

namespace PandevDtm {

namespace {

constexpr const char* kParameterListManagerAuditTrailNoValue = "-/-";

bool isNoValue(const com::Variant& value) {
    return value.type() == com::VarType::String && value.toString() == kParameterListManagerAuditTrailNoValue;
}

// A value as an audit text: a byte array as two hexadecimal digits per byte, so the text can be
// read back; anything else as CStr writes it.
std::string auditText(const com::Variant& value) {
    if (value.type() != com::VarType::Bytes)
        return com::CStr(value);
    std::string text;
    for (const auto byte : value.bytes()) {
        const std::string digits = com::Hex(byte);
        if (digits.size() < 2)
            text += '0';
        text += digits;
    }
    return text;
}

} // namespace

bool ParameterListManager::isAudited(CommandArgs::CXML_Parameter& parameter, std::string_view name) {
    return (parameter.persistent() && !parameter.internal()) || name == "TAG";
}

void ParameterListManager::auditChange(const Parameter& parameter, std::string_view name, const com::Variant& value,
                                       bool stored, bool heldNone) {
    auto& entries = *AuditTrailEntries();
    const auto* pending = entries.Find(name);
    if (!pending) {
        auto record = AuditTrailVariableFrom_1851(parameter, value);
        // A value held as no value was none, whatever placeholder stood in its place.
        if (heldNone)
            required(required(record->OldValue()).Value()).setText(kParameterListManagerAuditTrailNoValue);
        entries.Add(std::move(record), name);
        return;
    }
    std::string text = auditText(value);
    if (stored && parameter->tableCode() != 0 && text != kParameterListManagerAuditTrailNoValue)
        text = tableText(parameter->tableCode(), com::Variant(text));
    auto& record = required(*pending);
    required(required(record.NewValue()).Value()).setText(std::move(text));
    record.setDescriptor(variableOf(parameter).descriptor());
}

std::shared_ptr<fdt::AuditTrailParameterChange> ParameterListManager::AuditTrailVariableFrom_1851(
    const Parameter& parameter, const com::Variant& newValue) {
    constexpr std::string_view kLead = "ParameterListmanager --> AuditTrailVariableFrom_1851";
    const std::string lead(kLead);
    started(kListPrefix, "AuditTrailVariableFrom_1851");
    TraceAlways(lead + " started for SystemTag: [" + m_systemTag + "]\r\n");

    if (!m_globalresourceserver) {
        TraceAlways(lead + " --> m_globalresourceserver Is Nothing \r\n");
    } else {
        TraceAlways(lead + " --> m_globalresourceserver Is Not Nothing \r\n");
        TraceAlways(lead + " --> m_globalresourceserver.languageId: " +
                    std::to_string(m_globalresourceserver->LanguageId()) + "\r\n");
        TraceAlways(lead + " --> m_globalresourceserver.DefaultLanguageId: " +
                    std::to_string(m_globalresourceserver->DefaultLanguageId()) + "\r\n");
    }
    readyTableServer();

    auto& variable = variableOf(parameter);
    const int16_t tableCode = parameter->tableCode();
    const com::Variant current = GetVariableValueTrimmed(parameter->DtmVariable());
    std::string oldText = isNoValue(current) ? kParameterListManagerAuditTrailNoValue : tableCode != 0 ? tableText(tableCode, current) : auditText(current);
    std::string newText = tableCode == 0 ? auditText(newValue) : isNoValue(newValue) ? kParameterListManagerAuditTrailNoValue : tableText(tableCode, newValue);

    auto record = std::make_shared<fdt::AuditTrailParameterChange>();
    record->setOldValue(fdt::AuditTrailValueHolder::Create(std::move(oldText)));
    record->setNewValue(fdt::AuditTrailValueHolder::Create(std::move(newText)));
    record->setName(variable.name());
    record->setDescriptor(variable.descriptor());
    ended(kListPrefix, "AuditTrailVariableFrom_1851");
    return record;
}

void ParameterListManager::readyTableServer() {
    // Each record reads the tables in the language the resource server has now; while that stays
    // the same, the server of the last record answers as a new one would, without finding and
    // checking the tables file again for every changed variable.
    const TableLanguages languages = m_globalresourceserver
                                         ? TableLanguages{true, m_globalresourceserver->LanguageId(),
                                                          m_globalresourceserver->DefaultLanguageId()}
                                         : TableLanguages{};
    if (m_tableServer && m_tableLanguages == languages)
        return;
    m_tableServer = std::make_shared<PandevTables::Server>();
    m_tableLanguages.reset();
    m_tableServer->Initialize(m_globalresourceserver);
    m_tableLanguages = languages;
}

std::string ParameterListManager::tableText(int16_t tableCode, const com::Variant& value) {
    return required(m_tableServer).GetText(tableCode, com::CLng(value));
}

} // namespace PandevDtm
