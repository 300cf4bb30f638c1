#pragma once
// A variable of the list as the list's walks see it: its objects when made, else what its shared
// definition says. Reading an entry makes nothing; parameter() makes the variable.

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"

namespace PandevDtm {

class ParameterListManager::Entry {
public:
    // A variable the list holds as objects.
    explicit Entry(const Parameter& parameter) : m_held(&parameter) {}
    // A variable at that position of the list's definition, made or not.
    Entry(ParameterListManager& list, size_t position)
        : m_list(&list), m_position(position), m_defined(&list.m_definition->variables()[position]) {
        const auto& slot = list.m_made[position];
        if (slot)
            m_held = &slot;
    }

    bool isMade() const { return m_held != nullptr; }
    bool internal() const { return m_held ? required(*m_held).internal() : m_defined->internal; }
    bool persistent() const { return m_held ? required(*m_held).persistent() : m_defined->persistent; }
    // A variable not made yet was never changed.
    bool dirty() const { return m_held && required(*m_held).dirty(); }
    // The name of the variable (of its FDT variable once made; empty when that has none).
    const std::string& name() const {
        static const std::string kNone;
        if (!m_held)
            return m_defined->name;
        const auto variable = required(*m_held).DtmVariable();
        return variable ? variable->name() : kNone;
    }
    // The FDT data type of its variable and its size in an answer: those of a variable not made
    // yet are its definition's, as a variable made from it would have them.
    fdt::Fdt_dataType dataType() const {
        return m_held ? GetVariableDataType(required(*m_held).DtmVariable()) : m_defined->dataType;
    }
    int32_t size() const { return m_held ? required(*m_held).size() : m_defined->size; }
    const std::string& id() const { return m_held ? required(*m_held).id() : m_defined->id; }
    const std::string& descriptor() const {
        return m_held ? variableOf(*m_held).descriptor() : m_defined->descriptor;
    }
    bool opc() const { return m_held ? required(*m_held).opc() : m_defined->opc; }
    int16_t tableCode() const { return m_held ? required(*m_held).tableCode() : m_defined->tableCode; }
    // The access flags of its value; a variable made without a value object may be read and written.
    bool readAccess() const {
        if (!m_held)
            return m_defined->readAccess;
        const auto& value = variableOf(*m_held).Value();
        return !value || value->readAccess();
    }
    bool writeAccess() const {
        if (!m_held)
            return m_defined->writeAccess;
        const auto& value = variableOf(*m_held).Value();
        return !value || value->writeAccess();
    }
    // The value as GetVariableValue reads it; a variable not made yet holds no reading.
    com::Variant value() const {
        return m_held ? GetVariableValue(required(*m_held).DtmVariable()) : UnreadValue(m_defined->dataType);
    }
    const CommandsCollection& commands() const { return m_held ? required(*m_held).Commands() : m_defined->commands; }
    const CommandArgs::CXML_Parameter::FunctionsCollection& functions() const {
        return m_held ? required(*m_held).Functions() : m_defined->functions;
    }
    // The variable's objects, made now when they were not.
    const Parameter& parameter() {
        if (!m_held)
            m_held = &m_list->made(m_position);
        return *m_held;
    }
    // Its position in the definition, while the list follows one.
    size_t position() const { return m_position; }

private:
    const Parameter* m_held = nullptr;
    ParameterListManager* m_list = nullptr;
    size_t m_position = 0;
    const ParameterListDefinition::Variable* m_defined = nullptr;
};

} // namespace PandevDtm
