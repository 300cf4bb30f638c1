// The one judge of values entering the data set: every road hands its value here before it is held.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/StorableValue.h"

#include "com/Conversions.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace PandevDtm {

std::string ParameterListManager::Refusal(const Variable& variable, Judging judging) {
    // A value the data set holds already changes nothing: one read from the device is the
    // device's to refuse.
    if (!variable || HoldsAlready(variable))
        return {};
    return judging == Judging::WholeField ? judged(variable) : StorableValueRefusal(variable, 0);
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

std::vector<std::string> ParameterListManager::HoldRefusedAsNoValue(const fdt::DtmVariableList& stored) {
    std::vector<std::string> refused;
    const auto holdAsNoValue = [&](const std::string& name, std::string why) {
        if (m_origins.Exists(name)) {
            m_origins.Remove(name);
            originsChanged();
        }
        refused.push_back(std::move(why));
    };
    // One variable given twice with two values: the one taken is a guess, never the user's word.
    std::unordered_map<std::string_view, Variable> given;
    std::unordered_set<std::string_view> twice;
    for (const auto& variable : stored) {
        if (!variable || variable->name() == kOriginsVariable)
            continue;
        const auto [first, isNew] = given.emplace(variable->name(), variable);
        if (isNew || twice.contains(variable->name()))
            continue;
        const std::string one = com::CStr(GetVariableValue(first->second));
        const std::string other = com::CStr(GetVariableValue(variable));
        if (GetVariableDataType(first->second) == GetVariableDataType(variable) && one == other)
            continue;
        twice.insert(variable->name());
        holdAsNoValue(variable->name(),
                      variable->name() + ": The stored data set gives it twice, as " + one + " and as " + other + ".");
    }
    std::vector<std::pair<std::string, ValueOrigin>> held;
    for (long position = 1; position <= m_origins.Count(); ++position)
        if (m_origins.Item(position).hasValue())
            held.emplace_back(m_origins.KeyOf(position), m_origins.Item(position));
    for (const auto& [name, origin] : held) {
        const auto variable = ReadVariableByName(name);
        // A value of another data type than its variable's is kept aside, not written.
        if (!variable || (origin.dataType != fdt::fdt_dataType_Ndef && origin.dataType != GetVariableDataType(variable)))
            continue;
        const bool entered = origin.kind == ValueOrigin::Entered;
        // A NaN or an infinity given as read is the device's own float; request packing keeps
        // such a value from the wire.
        if (!entered && GetVariableDataType(variable) == fdt::fdt_float &&
            !com::trap([&] { (void)com::CDbl(GetVariableValue(variable)); }) &&
            !std::isfinite(com::CDbl(GetVariableValue(variable))))
            continue;
        // The record gives it a value, so a mark is the value given; "-/-" is never one.
        // Judged against the field it was stored for: one of another size is converted or kept aside.
        std::string refusal =
            HoldsNoValue(variable)
                ? name + ": \"-/-\" is the mark of no value, never a value."
                : judged(variable, origin.size > 0 ? std::optional(origin.size) : std::nullopt, true);
        if (!refusal.empty())
            holdAsNoValue(name, std::move(refusal));
    }
    return refused;
}

} // namespace PandevDtm
