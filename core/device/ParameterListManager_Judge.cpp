// The one judge of values entering the data set: every road hands its value here before it is held.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/StorableValue.h"

#include "com/Conversions.h"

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
    std::vector<std::string> refused;
    std::vector<std::pair<std::string, ValueOrigin>> entered;
    for (long position = 1; position <= m_origins.Count(); ++position)
        if (m_origins.Item(position).kind == ValueOrigin::Entered)
            entered.emplace_back(m_origins.KeyOf(position), m_origins.Item(position));
    for (const auto& [name, origin] : entered) {
        const auto variable = ReadVariableByName(name);
        // A value of another data type than its variable's is kept aside, not written.
        if (!variable || (origin.dataType != fdt::fdt_dataType_Ndef && origin.dataType != GetVariableDataType(variable)))
            continue;
        // Judged against the field it was stored for: one of another size is converted or kept aside.
        std::string refusal = judged(variable, origin.size > 0 ? std::optional(origin.size) : std::nullopt);
        if (refusal.empty())
            continue;
        // Kept as it came, without an origin: shown as no value and never written.
        m_origins.Remove(name);
        originsChanged();
        refused.push_back(std::move(refusal));
    }
    return refused;
}

} // namespace PandevDtm
