// Storing values: change detection, dirty flags and the ParameterChanged event.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/Trace.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <cmath>
#include <utility>

namespace PandevDtm {

namespace {

bool isZeroOfOtherSign(const com::Variant& held, const com::Variant& value) {
    bool other = false;
    com::resumeNext([&] {
        const double a = com::CDbl(held);
        const double b = com::CDbl(value);
        other = a == 0 && b == 0 && std::signbit(a) != std::signbit(b);
    });
    return other;
}

// The bytes the variable holds, under the same data type: stored again, they enter nothing.
bool holdsBytes(const std::shared_ptr<fdt::DtmVariable>& variable, fdt::Fdt_dataType dataType,
                const com::Variant& value) {
    if (value.type() != com::VarType::Bytes || !variable || GetVariableDataType(variable) != dataType)
        return false;
    const com::Variant held = GetVariableValue(variable);
    return held.type() == com::VarType::Bytes && held.bytes() == value.bytes();
}

} // namespace

std::string ParameterListManager::SetValueByName(std::string_view name, const com::Variant& val,
                                                 fdt::Fdt_dataType dataType,
                                                 const std::shared_ptr<fdt::EnumeratorEntryList>& /*statusInformation*/) {
    started(kListPrefix, "SetValueByName");
    // Whoever hands a value in as entered takes the judge's verdict: no caller can go around it.
    if (std::string refusal = enteredRefusal(name, val, dataType); !refusal.empty()) {
        ended(kListPrefix, "SetValueByName");
        return refusal;
    }
    const auto existing = GetVariableByName(name);
    const std::string descriptor = existing ? existing->descriptor() : std::string();
    startChangedList();
    SetValueByNameWithDirtyFlag(name, descriptor, dataType, val, true);
    // One value given is a value entered even when the data set held it already: "-/-" typed over
    // the mark of no value is that text.
    if (const auto entry = ReadEntryByName(name); entry && !entry->internal())
        noteOrigin(name, dataType);
    InformClients();
    ended(kListPrefix, "SetValueByName");
    return {};
}

std::string ParameterListManager::enteredRefusal(std::string_view name, const com::Variant& value,
                                                 fdt::Fdt_dataType dataType) {
    if (m_storing != ValueOrigin::Entered)
        return {};
    return Refusal(name, value, dataType);
}

std::vector<std::string> ParameterListManager::SetParameterList(const fdt::DtmVariableList& variables,
                                                                bool withDirtyFlag) {
    started(kManagerPrefix, "SetParameterList");
    std::vector<std::string> refused;
    startChangedList();
    for (const auto& variable : variables) {
        const auto& source = required(variable);
        // The record of origins is no value of the data set: TakeStoredOrigins takes it.
        if (source.name() == kOriginsVariable) {
            m_pendingRecord = com::CStr(GetVariableValue(variable));
            continue;
        }
        if (!m_storing)
            m_storedNames.insert(source.name());
        const com::Variant value = GetVariableValue(variable);
        if (std::string refusal = enteredRefusal(source.name(), value, GetVariableDataType(variable));
            !refusal.empty()) {
            refused.push_back(std::move(refusal));
            continue;
        }
        SetValueByNameWithDirtyFlag(source.name(), source.descriptor(), GetVariableDataType(variable), value,
                                    withDirtyFlag);
    }
    InformClients();
    ended(kManagerPrefix, "SetParameterList");
    return refused;
}

void ParameterListManager::startChangedList() {
    // No document holds this list: the last one that was reported went with its document.
    m_changed->Clear();
}

void ParameterListManager::SetValueByNameWithDirtyFlag(std::string_view name, const std::string& descriptor,
                                                       fdt::Fdt_dataType dataType, const com::Variant& value,
                                                       bool withDirtyFlag) {
    started(kListPrefix, "SetValueByNameWithDirtyFlag");
    // Read first: a variable not made yet is made only when the value changes it.
    auto parameter = peek(name);
    if (!parameter) {
        // A value under a new name makes a variable of the data set, holding its type's default
        // until the value is stored like any other.
        noteNewName(name);
        addParameter(XVariable({.name = std::string(name),
                                .dataType = dataType,
                                .persistent = withDirtyFlag,
                                .descriptor = descriptor}));
        SetValueByNameWithDirtyFlag(name, descriptor, dataType, value, withDirtyFlag);
        ended(kListPrefix, "SetValueByNameWithDirtyFlag");
        return;
    }
    // A value the list holds already changes nothing: it is neither stored nor audited, so a
    // device read again and again leaves no records of changes that did not happen. The device
    // giving it makes it read, though, a placeholder that happened to equal it included; a
    // document handing back what it was given enters nothing.
    if (holdsValue(*parameter, dataType, value)) {
        if (m_storing == ValueOrigin::Read && !parameter->internal()) {
            // A placeholder the reading equals is now shown as the device's value: pages hear of it.
            // The size is the variable's own, as its entry gives it.
            const bool hadValue = keepOrigin(name, ValueOrigin{ValueOrigin::Read, dataType, parameter->size()});
            if (!hadValue)
                m_changed->Add(parameter->DtmVariable());
        }
        ended(kListPrefix, "SetValueByNameWithDirtyFlag");
        return;
    }
    const bool heldNone = !m_pendingRecord && !parameter->internal() && !OriginOf(name).hasValue();
    noteReplacement(name, parameter->internal());
    if (!parameter->internal() &&
        (m_storing == ValueOrigin::Read || !holdsBytes(parameter->DtmVariable(), dataType, value)))
        noteOrigin(name, dataType);
    parameter = keep(name, parameter);
    const bool audited = m_auditsChanges && withDirtyFlag && isAudited(*parameter, name);
    // Only the bookkeeping after the store reports its failure.
    if (audited)
        com::resumeNext([&] { auditChange(parameter, name, value, false, heldNone); });
    storeValue(parameter, name, dataType, value, withDirtyFlag);
    if (audited)
        auditChange(parameter, name, value, true);
    ended(kListPrefix, "SetValueByNameWithDirtyFlag");
}

bool ParameterListManager::holdsValue(CommandArgs::CXML_Parameter& parameter, fdt::Fdt_dataType dataType,
                                      const com::Variant& value) {
    // A byte array is always stored: its bytes may differ where the comparison cannot tell.
    if (value.type() == com::VarType::Bytes)
        return false;
    const com::Variant held = GetVariableValueTrimmed(parameter.DtmVariable());
    if (!ValuesEqual(held, value, dataType))
        return false;
    // A zero of the other sign is another single: the data set writes back the one the device sent.
    return dataType != fdt::fdt_float || !isZeroOfOtherSign(held, value);
}

void ParameterListManager::storeValue(const Parameter& parameter, std::string_view name, fdt::Fdt_dataType dataType,
                                      const com::Variant& value, bool withDirtyFlag) {
    const auto variable = parameter->DtmVariable();
    if (value.type() != com::VarType::Bytes && GetVariableDataType(variable) != dataType) {
        // A value under another data type replaces the variable; that is a change of the data
        // set like any other, so pages and the save must see it.
        auto replacement = CreateVariable(std::string(name), dataType, value);
        parameter->DtmVariable(replacement);
        markChanged(*parameter, replacement, withDirtyFlag);
        return;
    }
    SetVariableValue(variable, value);
    markChanged(*parameter, variable, withDirtyFlag);
}

void ParameterListManager::markChanged(CommandArgs::CXML_Parameter& parameter, const Variable& variable,
                                       bool withDirtyFlag) {
    ++m_changes;
    m_changed->Add(variable);
    if (withDirtyFlag)
        parameter.dirty(true);
}

void ParameterListManager::InformClients() {
    started(kListPrefix, "InformClients");
    // Nobody to tell: the document would be rendered for nothing.
    if (m_changed->Count() > 0 && !ParameterChanged.hasHandlers())
        m_changed->Clear();
    if (m_changed->Count() > 0) {
        auto document = std::make_shared<fdt::VariablesDocument>();
        document->setNodeId("CHANGED");
        // The document takes the changed list over; a listener that stores values starts its own.
        document->setDtmVariables(std::exchange(m_changed, std::make_shared<fdt::DtmVariableList>()));
        const ChangedVariablesText text(document);
        ParameterChanged.raise(text, document);
    }
    ended(kListPrefix, "InformClients");
}

bool ParameterListManager::ParametersAreDirty() {
    bool dirty = false;
    com::resumeNext([&] {
        walk([&](Entry& entry) { dirty = dirty || (entry.dirty() && entry.persistent()); });
    });
    return dirty;
}

void ParameterListManager::ResetDirtyFlags() {
    TraceAlways("ParameterListManager --> ResetDirtyFlags --> Start");
    walk([](Entry& entry) {
        if (entry.isMade())
            required(entry.parameter()).dirty(false);
    });
    TraceAlways("ParameterListManager --> ResetDirtyFlags --> End");
}

} // namespace PandevDtm
