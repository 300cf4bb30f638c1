// The one judge of values entering the data set: every road hands its value here before it is held.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/StorableValue.h"
#include "core/hart/HARTVersion.h"

#include "com/Conversions.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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

FieldValue ParameterListManager::ValueForWrite(const Variable& given) {
    const auto entry = given ? ReadEntryByName(given->name()) : std::nullopt;
    // A value of the variable's own type is the field's already: the packing judges it as every
    // write's; nor has a variable the data set lacks a field here.
    if (!entry || entry->internal() || GetVariableDataType(given) == entry->dataType())
        return {given, {}};
    FieldValue value = ValueForField(given, entry->dataType(), entry->size());
    if (!value.refusal.empty())
        value.refusal = given->name() + ": " + value.refusal;
    return value;
}

std::vector<std::string> ParameterListManager::HoldRefusedAsNoValue(const fdt::DtmVariableList& stored) {
    std::vector<std::string> refused;
    // One variable given twice with two values: the one taken is a guess, never the user's word.
    std::unordered_map<std::string_view, Variable> given;
    std::unordered_set<std::string_view> twice;
    for (const auto& variable : stored) {
        if (!variable || variable->name() == kOriginsVariable)
            continue;
        // A fraction for a whole-number field is judged as it was stored: held, it is rounded.
        if (const com::Variant value = GetVariableValue(variable);
            m_origins.Exists(variable->name()) && IsFractionForWholeNumber(value, GetVariableDataType(variable))) {
            m_origins.Remove(variable->name());
            originsChanged();
            refused.push_back(variable->name() + ": The value " + com::CStr(value) + " is not a whole number.");
        }
        const auto [first, isNew] = given.emplace(variable->name(), variable);
        if (isNew || twice.contains(variable->name()))
            continue;
        const std::string one = com::CStr(GetVariableValue(first->second));
        const std::string other = com::CStr(GetVariableValue(variable));
        if (GetVariableDataType(first->second) == GetVariableDataType(variable) && one == other)
            continue;
        twice.insert(variable->name());
        if (m_origins.Exists(variable->name())) {
            m_origins.Remove(variable->name());
            originsChanged();
        }
        refused.push_back(variable->name() + ": The stored data set gives it twice, as " + one + " and as " + other +
                          ".");
    }
    auto judgedOnes = holdAsNoValue([this](const Variable& variable, const ValueOrigin& origin) {
        // A value of another data type than its variable's is kept aside, not written.
        if (origin.dataType != fdt::fdt_dataType_Ndef && origin.dataType != GetVariableDataType(variable))
            return std::string();
        const bool entered = origin.kind == ValueOrigin::Entered;
        // A date or time holding the mark is none that a device's bytes could give.
        if (HoldsNoTime(variable))
            return variable->name() + ": \"-/-\" is the mark of no value, never a value.";
        // A value the device gave is the device's, whatever it means here (a NaN, a country code
        // that names no letters, a tab in a text, a text that reads "-/-"): only what no device
        // could have sent is none.
        if (!entered)
            return deviceFieldRefusal(variable, origin);
        // Nobody enters the mark of no value: it stands where the DTM had none to show.
        if (HoldsNoValue(variable))
            return variable->name() + ": \"-/-\" is the mark of no value, never a value.";
        // The record gives it a value, so a mark is the value given. Judged against the field it
        // was stored for: one of another size is converted or kept aside.
        std::string refusal = judged(variable, origin.size > 0 ? std::optional(origin.size) : std::nullopt, true);
        return refusal.empty() && entered ? RevisionRefusal(variable->name()) : refusal;
    });
    refused.insert(refused.end(), std::make_move_iterator(judgedOnes.begin()), std::make_move_iterator(judgedOnes.end()));
    return refused;
}

std::string ParameterListManager::deviceFieldRefusal(const Variable& variable, const ValueOrigin& origin) {
    const auto entry = ReadEntryByName(variable->name());
    if (!entry || entry->internal())
        return {};
    std::string why = FieldRefusal(variable, entry->dataType(), origin.size > 0 ? origin.size : entry->size(), true);
    return why.empty() ? why : variable->name() + ": " + why;
}

std::vector<std::string> ParameterListManager::HoldUnwritableAsNoValue() {
    return holdAsNoValue([this](const Variable& variable, const ValueOrigin& origin) {
        return origin.kind == ValueOrigin::Entered ? RevisionRefusal(variable->name()) : std::string();
    });
}

std::vector<std::string>
ParameterListManager::holdAsNoValue(const std::function<std::string(const Variable&, const ValueOrigin&)>& verdict) {
    std::vector<std::string> refused;
    std::vector<std::pair<std::string, ValueOrigin>> held;
    for (long position = 1; position <= m_origins.Count(); ++position)
        if (m_origins.Item(position).hasValue())
            held.emplace_back(m_origins.KeyOf(position), m_origins.Item(position));
    for (const auto& [name, origin] : held) {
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

ParameterListManager::VariableRole ParameterListManager::RoleOf(std::string_view name) {
    const auto entry = ReadEntryByName(name);
    return entry ? roleOf(*entry) : VariableRole::Own;
}

bool ParameterListManager::IsDevicesOwn(std::string_view name) {
    static const std::unordered_set<std::string_view> kOwn = [] {
        std::unordered_set<std::string_view> names = {
            // identity
            "MFR_ID", "MFR_DEVICE_TYP", "NUMBER_RQUEST_PREAM", "UNIV_CMD_REV", "TRANS_SPEC_REV", "SOFT_REV", "HARD_REV",
            "FLAGS", "DEVICE_ID_NUMBER", "MAX_NUM_DEV_VARIABLES", "EXT_FIELD_DEV_STATUS", "MFR_ID_CODE",
            "PVT_LBL_DIST_CODE", "DEVICE_PROFILE",
            // counters
            "CONFIG_CHANGE_COUNTER", "COUNT_OF_STX_MSG", "COUNT_OF_ACK_MSG", "COUNT_OF_BACK_MSG",
            // when the clock was last set
            "DATE_CLOCK_LAST_SET", "TIME_CLOCK_LAST_SET", "RTC_FLAGS",
            // process values and status
            "PV_CURR", "PV_PER_RANGE", "PV", "SV", "TV", "QV", "ADDITIONAL_DEVICE_STATUS", "EXT_FIELD_DEV_STATUS_CMD9",
            "DATA_TIME_STAMP_SLOT0"};
        static constexpr std::string_view kSlots[] = {"DEV_VAR_VAL_SLOT0", "DEV_VAR_VAL_SLOT1", "DEV_VAR_VAL_SLOT2",
                                                      "DEV_VAR_VAL_SLOT3", "DEV_VAR_VAL_SLOT4", "DEV_VAR_VAL_SLOT5",
                                                      "DEV_VAR_VAL_SLOT6", "DEV_VAR_VAL_SLOT7", "DEV_VAR_STATUS_SLOT0",
                                                      "DEV_VAR_STATUS_SLOT1", "DEV_VAR_STATUS_SLOT2", "DEV_VAR_STATUS_SLOT3",
                                                      "DEV_VAR_STATUS_SLOT4", "DEV_VAR_STATUS_SLOT5", "DEV_VAR_STATUS_SLOT6",
                                                      "DEV_VAR_STATUS_SLOT7"};
        names.insert(std::begin(kSlots), std::end(kSlots));
        return names;
    }();
    return kOwn.contains(name);
}

ParameterListManager::VariableRole ParameterListManager::roleOf(const Entry& entry) {
    if (entry.internal() || !entry.commands())
        return VariableRole::Own;
    // A definitions file that declares a write of one makes it no configuration.
    if (IsDevicesOwn(entry.name()))
        return VariableRole::Device;
    bool carried = false;
    for (const auto& command : *entry.commands()) {
        if (!command)
            continue;
        const auto type = command->commandType();
        if (type == CommandArgs::fdt_write)
            return VariableRole::Configuration;
        carried = carried || type == CommandArgs::fdt_read;
    }
    return carried ? VariableRole::Device : VariableRole::Own;
}

std::vector<std::string> ParameterListManager::DeviceGivenNames() {
    // The device's answers set the DTM's own marks of them too: that its identity was read, and
    // that its loop current is fixed.
    static constexpr std::string_view kAnswersMarks[] = {"CURRENT_DATE", "CURRENT_TIME_OF_DAY", "CONFIG_CHANGE_COUNTER",
                                                         "ZEB_DEVICE_UPLOAD", "ZEB_OUTPUT_CURRENT_FIXED"};
    std::vector<std::string> names(std::begin(kAnswersMarks), std::end(kAnswersMarks));
    // Every save asks: one pass, each variable's role read from the entry the pass holds.
    walk([&](Entry& entry) {
        if (!isPersistentExternal(entry))
            return;
        const std::string& name = entry.name();
        if (std::find(std::begin(kAnswersMarks), std::end(kAnswersMarks), name) == std::end(kAnswersMarks) &&
            roleOf(entry) == VariableRole::Device)
            names.push_back(name);
    });
    return names;
}

std::vector<std::string> ParameterListManager::ForgetWhatRevisionLacks() {
    std::vector<std::string> lacked;
    const HARTVersion& revision = required(GetInstanceofHARTVersion());
    if (!revision.ToldByDevice())
        return lacked;
    for (long position = 1; position <= m_origins.Count(); ++position) {
        if (m_origins.Item(position).kind != ValueOrigin::Read)
            continue;
        const std::string& name = m_origins.KeyOf(position);
        const auto entry = ReadEntryByName(name);
        if (!entry || entry->internal() || !entry->commands() || entry->commands()->Count() == 0)
            continue;
        bool held = false;
        for (const auto& command : *entry->commands())
            held = held || (command && !revision.Lacks(command->commandNumber()));
        if (!held)
            lacked.push_back(name);
    }
    for (const auto& name : lacked)
        m_origins.Remove(name);
    if (!lacked.empty())
        originsChanged();
    return lacked;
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
