// Building the list: the internal variables and the variables of the command definitions.
#include "core/device/ParameterListManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/Trace.h"
#include "core/hart/detail/CommandKey.h"

#include "PandevCommand/CXML_FDT.h"
#include "com/Conversions.h"

namespace PandevDtm {

namespace {

// The DTM's own variables, in the order they are created.
struct InternalVariable {
    const char* name;
    fdt::Fdt_dataType dataType;
    const char* id;
    const char* descriptor;
    int16_t size;
    bool opc;
    bool persistent;
    bool readAccess;
};

constexpr InternalVariable kInternalVariables[] = {
    {"ZEB_DEVICE_UPLOAD", fdt::fdt_byte, "", "", 0, false, true, false},
    {"POLL_ADDR", fdt::fdt_byte, "", "POLL_ADDR", 0, false, true, false},
    {"ZEB_DTM_REVISION", fdt::fdt_ascii, "", "DTM Revision", 0, false, true, false},
    {"ZEB_OUTPUT_CURRENT_FIXED", fdt::fdt_byte, "", "", 0, false, true, false},
    {"ZEB_COMMENT", fdt::fdt_ascii, "", "", 99, false, true, false},
    {"ZEB_DOCUMENT_LINK", fdt::fdt_ascii, "", "", 0, false, true, false},
    {"RESPONSE_COM", fdt::fdt_byte, "197342AA-964C-4df1-9643-E61513C71311", "HART Communication Error", 1, true,
     false, true},
    {"RESPONSE_BYTE0", fdt::fdt_byte, "D89CF3A4-9898-4b8b-8161-859C5687E7E4", "HART Command Error (1. Byte)", 1,
     true, false, true},
    {"RESPONSE_BYTE1", fdt::fdt_byte, "FE811DF7-292A-40f4-A0A5-6A5A46605049", "HART Command Error (2. Byte)", 1,
     true, false, true},
};

std::shared_ptr<CommandArgs::CXML_Commands> commandEntry(int16_t number, const std::string& extension,
                                                         int32_t commandType) {
    auto entry = std::make_shared<CommandArgs::CXML_Commands>();
    entry->commandNumber(number);
    entry->commandExtension(extension);
    // Numbered alike in both models; the definitions' "action" (3) reads as "readWrite" here.
    entry->commandType(static_cast<CommandArgs::Fdt_commandType>(commandType));
    return entry;
}

} // namespace

void ParameterListManager::Initialize(std::shared_ptr<xml::SchemaCache> schemaCache) {
    started(kManagerPrefix, "Initialize");
    m_schemaCache = std::move(schemaCache);
    for (const auto& row : kInternalVariables) {
        addParameter(XVariable({.name = row.name,
                                .id = row.id,
                                .dataType = row.dataType,
                                .opc = row.opc,
                                .persistent = row.persistent,
                                .internal = true,
                                .readAccess = row.readAccess,
                                .writeAccess = false,
                                .descriptor = row.descriptor,
                                .size = row.size}));
    }
    ended(kManagerPrefix, "Initialize");
}

ParameterListManager::Parameter ParameterListManager::XVariable(const VariableDefinition& definition) {
    started(kManagerPrefix, "XVariable");
    auto parameter = std::make_shared<CommandArgs::CXML_Parameter>();
    parameter->dirty(false);
    parameter->internal(definition.internal);
    parameter->size(definition.size);

    auto variable = CreateVariable(definition.name, definition.dataType);
    parameter->DtmVariable(variable);
    for (const int16_t functionId : definition.functionIds) {
        auto function = std::make_shared<CommandArgs::CXML_Functions>();
        function->functionId(functionId);
        parameter->Functions()->Add(std::move(function));
    }
    auto& commands = *parameter->Commands();
    for (size_t i = 0; i < definition.commandNumbers.size(); ++i) {
        // An entry without its extension, or one already held, is left out.
        if (i >= definition.commandExtensions.size())
            continue;
        const auto number = definition.commandNumbers[i];
        const auto& extension = definition.commandExtensions[i];
        const std::string key = detail::commandKey(number, extension);
        if (!commands.Exists(key))
            commands.Add(commandEntry(number, extension, definition.commandType), key);
    }

    parameter->id(definition.id);
    parameter->opc(definition.opc);
    parameter->persistent(definition.persistent);
    parameter->tableCode(definition.tableCode);
    auto& value = required(variable->Value());
    value.setReadAccess(definition.readAccess);
    value.setWriteAccess(definition.writeAccess);
    variable->setDescriptor(definition.descriptor);
    ended(kManagerPrefix, "XVariable");
    return parameter;
}

void ParameterListManager::SetCommandParameter(const std::shared_ptr<PandevCommand::CXML_FDT>& root,
                                               const std::shared_ptr<CommandParameterCollection>& commandParameters) {
    started(kManagerPrefix, "SetCommandParameter");
    auto& parameters = required(commandParameters);
    for (const auto& command : *required(root).HARTCommand()) {
        if (const auto request = required(command).Request())
            addCommandParameters(command, *request->ParameterName(), parameters, true);
        if (const auto response = command->Response())
            addCommandParameters(command, *response->ParameterName(), parameters, false);
    }
    ended(kManagerPrefix, "SetCommandParameter");
}

void ParameterListManager::addCommandParameters(const std::shared_ptr<PandevCommand::CXML_HARTCommand>& command,
                                                const FieldCollection& fields,
                                                CommandParameterCollection& commandParameters,
                                                bool fromRequest) {
    for (const auto& field : fields) {
        // A field that names no command parameter (a constant byte "$n", a typing error) adds nothing.
        const auto* found = commandParameters.Find(required(field).name());
        if (!found)
            continue;
        auto& commandParameter = required(*found);
        const std::string& name = required(commandParameter.ParameterName()).name();
        if (const auto parameter = find(name)) {
            MergeParameterAttributes(parameter, commandParameter, fromRequest);
            AddCommandNumberToParameterIfNecessary(parameter, *command);
            continue;
        }
        addParameter(XVariable({.name = name,
                                .id = commandParameter.id(),
                                .dataType = commandParameter.dataType(),
                                .commandNumbers = {command->commandNumber()},
                                .commandExtensions = {command->commandExtension()},
                                .opc = commandParameter.opc(),
                                .persistent = commandParameter.persistent(),
                                .commandType = command->commandType(),
                                .internal = false,
                                .readAccess = !fromRequest,
                                .writeAccess = fromRequest,
                                .tableCode = commandParameter.tableCode(),
                                .descriptor = commandParameter.parameterComment(),
                                .size = commandParameter.size()}));
    }
}

void ParameterListManager::MergeParameterAttributes(const Parameter& parameter,
                                                    PandevCommand::CXML_CmdParameter& commandParameter,
                                                    bool fromRequest) {
    started(kManagerPrefix, "MergeParameterAttributes");
    parameter->tableCode(commandParameter.tableCode());
    parameter->opc(commandParameter.opc());
    parameter->persistent(commandParameter.persistent());
    parameter->id(commandParameter.id());
    parameter->size(commandParameter.size());
    auto& variable = variableOf(parameter);
    variable.setDescriptor(commandParameter.parameterComment());
    auto& value = required(variable.Value());
    if (fromRequest)
        value.setWriteAccess(true);
    else
        value.setReadAccess(true);
    // The first definition's data type stays; the values already held are of that type.
    if (GetVariableDataType(parameter->DtmVariable()) != commandParameter.dataType())
        Trace("Variable " + variable.name() + " got two different data types", ServiceType::allSupport);
    ended(kManagerPrefix, "MergeParameterAttributes");
}

void ParameterListManager::AddCommandNumberToParameterIfNecessary(const Parameter& parameter,
                                                                  PandevCommand::CXML_HARTCommand& command) {
    started(kListPrefix, "AddCommandNumberToParameterIfNecessary");
    const std::string key = detail::commandKey(command.commandNumber(), command.commandExtension());
    auto& commands = *parameter->Commands();
    if (!commands.Exists(key))
        commands.Add(commandEntry(command.commandNumber(), command.commandExtension(), command.commandType()), key);
    ended(kListPrefix, "AddCommandNumberToParameterIfNecessary");
}

bool ParameterListManager::IsHART6OrLater() { return com::CDbl(GetValueByName("UNIV_CMD_REV")) >= 6; }

bool ParameterListManager::IsHART6Command(int16_t number) {
    switch (number) {
    case 7:
    case 8:
    case 9:
    case 20:
    case 21:
    case 22:
        return true;
    default:
        return false;
    }
}

} // namespace PandevDtm
