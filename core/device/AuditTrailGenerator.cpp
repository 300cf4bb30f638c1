#include "core/device/AuditTrailGenerator.h"

#include "core/device/DTMVariableAccess.h"

#include "fdt/AuditTrailDocument.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Debugger.h"

namespace PandevDtm {

namespace {

constexpr std::string_view kAuditTrailGeneratorLead = "Audit Trail --> ";
constexpr const char* kAuditTrailGeneratorSource = "AuditTrailGenerator";

void debugLine(std::string_view operation, std::string_view text) {
    std::string line(kAuditTrailGeneratorLead);
    line += operation;
    line += " --> ";
    line += text;
    os::Debugger::output(line);
}

// Two digits per byte, as the pending entries of the variable list write them: without the
// leading zeros {0, 15, 160} and {15, 160} would read alike.
std::string hexDigits(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const auto byte : bytes) {
        const std::string digits = com::Hex(byte);
        if (digits.size() < 2)
            text += '0';
        text += digits;
    }
    return text;
}

std::string valueText(const std::shared_ptr<fdt::DtmVariable>& variable) {
    switch (GetVariableDataType(variable)) {
    case fdt::fdt_byte:
    case fdt::fdt_float:
    case fdt::fdt_unsigned:
    case fdt::fdt_ascii:
    case fdt::fdt_packedAscii:
    case fdt::fdt_date: return com::CStr(GetVariableValue(variable));
    case fdt::fdt_hexString: {
        const com::Variant value = GetVariableValue(variable);
        return value.type() == com::VarType::Bytes ? hexDigits(value.bytes()) : com::CStr(value);
    }
    default: return {};
    }
}

std::shared_ptr<fdt::AuditTrailValueHolder> valueHolder(const std::shared_ptr<fdt::DtmVariable>& variable) {
    std::string text = DTMVariableValueString(variable);
    const std::int32_t index = com::objectOf(variable, kAuditTrailGeneratorSource).index();
    return fdt::AuditTrailValueHolder::Create(std::move(text),
                                              index != 0 ? std::optional<std::int32_t>(index) : std::nullopt);
}

// The document of the one entry; empty when the converter cannot write it.
std::string render(std::shared_ptr<fdt::AuditTrailEntry> entry) {
    auto document = std::make_shared<fdt::AuditTrailDocument>();
    document->AuditTrailEntries()->Add(std::move(entry));
    std::string text;
    if (!fdt::AuditTrailConverter().Write(document, text))
        return {};
    return text;
}

} // namespace

std::string DTMVariableValueString(const std::shared_ptr<fdt::DtmVariable>& variable) {
    debugLine("DTMVariableValueString", "Start");
    std::string text = valueText(variable);
    debugLine("DTMVariableValueString", "End");
    return text;
}

std::string AuditTrailDocument(const std::shared_ptr<fdt::DtmVariable>& oldVariable,
                               const std::shared_ptr<fdt::DtmVariable>& newVariable, std::string_view actionText) {
    debugLine("AuditTrailDocument", "Start");
    auto change = std::make_shared<fdt::AuditTrailParameterChange>();
    change->setDescriptor(com::objectOf(oldVariable, kAuditTrailGeneratorSource).descriptor());
    change->setName(oldVariable->name());
    change->setOldValue(valueHolder(oldVariable));
    change->setNewValue(valueHolder(newVariable));
    auto entry = std::make_shared<fdt::AuditTrailEntry>();
    entry->setActionText(std::string(actionText));
    entry->setParameterChange(std::move(change));
    std::string document = render(std::move(entry));
    debugLine("AuditTrailDocument", "End " + document);
    return document;
}

std::string AuditTrailEvent(int16_t commandNumber, std::string_view text) {
    debugLine("AuditTrailEvent", "Start");
    auto description = std::make_shared<fdt::AuditTrailEventDescription>();
    if (commandNumber < 0)
        description->setText(std::string(text));
    else
        description->setText("HART Command: " + std::to_string(commandNumber) + " (" + std::string(text) + ")");
    auto entry = std::make_shared<fdt::AuditTrailEntry>();
    entry->setEventDescription(std::move(description));
    std::string document = render(std::move(entry));
    debugLine("AuditTrailEvent", "End " + document);
    return document;
}

} // namespace PandevDtm
