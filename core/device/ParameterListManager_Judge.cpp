// The one judge of values entering the data set: every road hands its value here before it is held.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/StorableValue.h"
#include "core/hart/HARTVersion.h"

#include "com/Conversions.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace PandevDtm {

std::string ParameterListManager::Refusal(const Variable& variable) {
    // A value the data set holds already changes nothing: one read from the device is the
    // device's to refuse.
    if (!variable || HoldsAlready(variable))
        return {};
    return judged(variable);
}

std::string ParameterListManager::judged(const Variable& variable, std::optional<int32_t> size, bool markIsValue) {
    const auto entry = ReadEntryByName(variable->name());
    // The DTM's own variables have no field; what a HART field cannot carry is judged by its own.
    if (!entry || entry->internal())
        return StorableValueRefusal(variable, 0);
    return StorableValueRefusal(variable, size.value_or(entry->size()), markIsValue);
}

std::string ParameterListManager::Refusal(std::string_view name, const com::Variant& value,
                                          fdt::Fdt_dataType dataType) {
    return Refusal(CreateVariable(std::string(name), dataType, value));
}

std::vector<std::string> ParameterListManager::HoldRefusedAsNoValue() {
    return holdAsNoValue([this](const Variable& variable, const ValueOrigin& origin) {
        // A value of another data type than its variable's is kept aside, not written.
        if (origin.dataType != fdt::fdt_dataType_Ndef && origin.dataType != GetVariableDataType(variable))
            return std::string();
        // Judged against the field it was stored for: one of another size is converted or kept aside.
        std::string refusal = judged(variable, origin.size > 0 ? std::optional(origin.size) : std::nullopt);
        return refusal.empty() ? RevisionRefusal(variable->name()) : refusal;
    });
}

std::vector<std::string> ParameterListManager::HoldUnwritableAsNoValue() {
    return holdAsNoValue([this](const Variable& variable, const ValueOrigin&) { return RevisionRefusal(variable->name()); });
}

std::vector<std::string>
ParameterListManager::holdAsNoValue(const std::function<std::string(const Variable&, const ValueOrigin&)>& verdict) {
    std::vector<std::string> refused;
    std::vector<std::pair<std::string, ValueOrigin>> entered;
    for (long position = 1; position <= m_origins.Count(); ++position)
        if (m_origins.Item(position).kind == ValueOrigin::Entered)
            entered.emplace_back(m_origins.KeyOf(position), m_origins.Item(position));
    for (const auto& [name, origin] : entered) {
        const auto variable = ReadVariableByName(name);
        if (!variable)
            continue;
        std::string refusal = verdict(variable, origin);
        if (refusal.empty())
            continue;
        // Kept as it came, without an origin: shown as no value and never written.
        m_origins.Remove(name);
        originsChanged();
        refused.push_back(std::move(refusal));
    }
    return refused;
}

std::string ParameterListManager::RevisionRefusal(std::string_view name) {
    // Only the device says which revision it has: a DTM it never told judges nothing by it.
    const HARTVersion& revision = required(GetInstanceofHARTVersion());
    if (!revision.ToldByDevice())
        return {};
    const auto entry = ReadEntryByName(name);
    if (!entry || entry->internal() || !entry->commands())
        return {};
    bool written = false;
    for (const auto& command : *entry->commands()) {
        if (!command || command->commandType() != CommandArgs::fdt_write)
            continue;
        if (!revision.Lacks(command->commandNumber()))
            return {};
        written = true;
    }
    if (!written)
        return {};
    const char* shown = revision.GetVersion() == HART6 ? "HART 6" : "HART 5";
    return entry->name() + ": No command of the device's revision (" + shown + ") writes it.";
}

} // namespace PandevDtm
