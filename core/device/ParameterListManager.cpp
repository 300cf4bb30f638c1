#include "core/device/ParameterListManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/Trace.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/detail/CommandKey.h"
#include "core/hart/detail/TraceStep.h"

#include "PandevTables/Server.h"
#include "plinth/ResourceServer.h"
#include "xml/SchemaCache.h"

#include <algorithm>

namespace PandevDtm {

namespace {

constexpr std::string_view kClassName = "ParameterListManager";

// The name of the variable list of a DTM function.
std::string FunctionListName(int32_t id) {
    switch (id) {
    case 101: return "Identification";
    case 102: return "Configuration";
    case 103: return "Observation";
    case 104: return "Diagnosis";
    case 105: return "Parameterization";
    case 106: return "Simulation";
    case 107: return "Compare";
    case 307: return "Device Communication Statistics";
    case 1001: return "Wireless Configuration";
    default: return "ErrorParameter";
    }
}

bool usedByFunction(CommandArgs::CXML_Parameter& parameter, int32_t id) {
    for (const auto& function : *parameter.Functions()) {
        if (function && function->functionId() == id)
            return true;
    }
    return false;
}

bool transferredBy(CommandArgs::CXML_Parameter& parameter, int16_t command, std::string_view extension) {
    for (const auto& entry : *parameter.Commands()) {
        if (entry && entry->commandNumber() == command && entry->commandExtension() == extension)
            return true;
    }
    return false;
}

} // namespace

ParameterListManager::ParameterListManager() { MemoryCountInitialized(kClassName); }

ParameterListManager::~ParameterListManager() {
    TraceAlways("ParameterListManager --> Class_Terminate");
    TraceAlways("ParameterListManager: " + m_listName);
    m_schemaCache.reset();
    m_variables.reset();
    m_changed.reset();
    m_auditTrailEntries.reset();
    m_tableServer.reset();
    m_hartVersion.reset();
    MemoryCountTerminated(kClassName);
    TraceAlways("ParameterListManager <-- Class_Terminate");
}

void ParameterListManager::traceStep(std::string_view prefix, std::string_view operation, std::string_view step) {
    detail::traceStep(prefix, operation, step);
}

const std::shared_ptr<CommandArgs::CXML_Parameters>& ParameterListManager::variables() {
    if (!m_variables)
        m_variables = std::make_shared<CommandArgs::CXML_Parameters>();
    return m_variables;
}

const std::shared_ptr<ParameterListManager::AuditTrailEntryCollection>& ParameterListManager::AuditTrailEntries() {
    if (!m_auditTrailEntries)
        m_auditTrailEntries = std::make_shared<AuditTrailEntryCollection>();
    return m_auditTrailEntries;
}

std::shared_ptr<HARTVersion> ParameterListManager::GetInstanceofHARTVersion() {
    if (!m_hartVersion)
        m_hartVersion = std::make_shared<HARTVersion>();
    return m_hartVersion;
}

ParameterListManager::Parameter ParameterListManager::find(std::string_view name) {
    const Parameter* parameter = variables()->Parameter()->Find(name);
    return parameter ? *parameter : nullptr;
}

void ParameterListManager::addParameter(const Parameter& parameter) {
    variables()->Parameter()->Add(parameter, variableOf(parameter).name());
}

// --- Lookups by name ---

ParameterListManager::CommandsCollection ParameterListManager::CommandsForVariableName(std::string_view name) {
    started(kListPrefix, "CommandsForVariableName");
    const auto parameter = find(name);
    auto commands = parameter ? parameter->Commands() : std::make_shared<CommandsCollection::element_type>();
    ended(kListPrefix, "CommandsForVariableName");
    return commands;
}

int32_t ParameterListManager::GetCommandByVariableName(std::string_view name) {
    started(kListPrefix, "GetCommandByVariableName");
    const auto parameter = find(name);
    if (!parameter) {
        ended(kListPrefix, "GetCommandByVariableName");
        return -1;
    }
    for (const auto& function : *parameter->Functions()) {
        if (required(function).functionId() < 100)
            return function->functionId();
    }
    ended(kListPrefix, "GetCommandByVariableName");
    return 0;
}

std::string ParameterListManager::GetIdByName(std::string_view name) {
    started(kListPrefix, "GetIdByName");
    const auto parameter = find(name);
    std::string id = parameter ? parameter->id() : std::string();
    ended(kListPrefix, "GetIdByName");
    return id;
}

ParameterListManager::Parameter ParameterListManager::GetParameterByName(std::string_view name) {
    started(kListPrefix, "GetParameterByName");
    auto parameter = find(name);
    ended(kListPrefix, "GetParameterByName");
    return parameter;
}

fdt::Fdt_dataType ParameterListManager::GetTypeByName(std::string_view name) {
    const auto parameter = find(name);
    return parameter ? GetVariableDataType(parameter->DtmVariable()) : fdt::fdt_dataType_Ndef;
}

com::Variant ParameterListManager::GetValueByName(std::string_view name) {
    const auto parameter = find(name);
    return parameter ? GetVariableValueTrimmed(parameter->DtmVariable()) : com::Variant(int16_t{0});
}

ParameterListManager::Variable ParameterListManager::GetVariableByName(std::string_view name) {
    const auto parameter = find(name);
    return parameter ? parameter->DtmVariable() : nullptr;
}

// --- Lists of variables, in the order of the variable set ---

// The join key is written to the device only: the lists that are saved, exported, handed to the
// frame or documented leave it out, whatever its definition says.
bool ParameterListManager::isJoinKey(CommandArgs::CXML_Parameter& parameter) {
    const auto variable = parameter.DtmVariable();
    return variable && variable->name() == "KEY_VAL";
}

std::shared_ptr<fdt::VariableList> ParameterListManager::collect(
    std::string name, const std::function<bool(CommandArgs::CXML_Parameter&)>& keep, bool keyed) {
    auto list = std::make_shared<fdt::VariableList>();
    list->setName(std::move(name));
    auto& held = *list->DtmVariables();
    for (const auto& parameter : *variables()->Parameter()) {
        if (!keep(required(parameter)))
            continue;
        auto variable = parameter->DtmVariable();
        const std::string key = keyed ? required(variable).name() : std::string();
        held.Add(std::move(variable), key);
    }
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::AllVariables() {
    return collect("Parameter", [](CommandArgs::CXML_Parameter&) { return true; });
}

std::shared_ptr<fdt::VariableList> ParameterListManager::GetNonInternalParameter() {
    started(kListPrefix, "GetNonInternalParameter");
    auto list = collect(
        "External", [](CommandArgs::CXML_Parameter& p) { return !p.internal() && !isJoinKey(p); }, true);
    ended(kListPrefix, "GetNonInternalParameter");
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::GetExternalParameter() {
    started(kListPrefix, "GetExternalParameter");
    auto list = collect("External", [](CommandArgs::CXML_Parameter& p) {
        return p.persistent() && !p.internal() && !isJoinKey(p);
    });
    ended(kListPrefix, "GetExternalParameter");
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::GetPersistentParameter() {
    started(kManagerPrefix, "GetPersistentParameter");
    // The read-only mode always belongs to the data set, with both access rights.
    for (const auto& parameter : *variables()->Parameter()) {
        auto& variable = variableOf(parameter);
        if (variable.name() != "HART_READ_ONLY_MODE")
            continue;
        parameter->persistent(true);
        auto& value = required(variable.Value());
        value.setReadAccess(true);
        value.setWriteAccess(true);
    }
    auto list = collect("Persistent", [](CommandArgs::CXML_Parameter& p) { return p.persistent() && !isJoinKey(p); });
    ended(kManagerPrefix, "GetPersistentParameter");
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::VariablesForFunction(int32_t id) {
    started(kListPrefix, "VariablesForFunction");
    auto list = collect(FunctionListName(id), [id](CommandArgs::CXML_Parameter& p) { return usedByFunction(p, id); });
    ended(kListPrefix, "VariablesForFunction");
    return list;
}

std::shared_ptr<fdt::VariableList> ParameterListManager::VariablesForCommand(int16_t command,
                                                                            std::string_view extension) {
    started(kManagerPrefix, "VariablesForCommand");
    auto list = collect({}, [&](CommandArgs::CXML_Parameter& p) { return transferredBy(p, command, extension); });
    ended(kManagerPrefix, "VariablesForCommand");
    return list;
}

std::shared_ptr<ParameterListManager::NameCollection> ParameterListManager::VariableNamesForCommand(
    int16_t command, std::string_view extension) {
    started(kManagerPrefix, "VariableNamesForCommand");
    auto names = std::make_shared<NameCollection>();
    for (const auto& parameter : *variables()->Parameter()) {
        if (transferredBy(required(parameter), command, extension))
            names->Add(variableOf(parameter).name());
    }
    ended(kManagerPrefix, "VariableNamesForCommand");
    return names;
}

ParameterListManager::CommandVariables ParameterListManager::VariablesByCommand() {
    CommandVariables index;
    for (const auto& parameter : *variables()->Parameter()) {
        auto& held = required(parameter);
        // A command named twice by one parameter carries its variable once.
        std::vector<const fdt::VariableList*> joined;
        for (const auto& entry : *held.Commands()) {
            if (!entry)
                continue;
            auto& list = index[detail::commandKey(entry->commandNumber(), entry->commandExtension())];
            if (!list)
                list = std::make_shared<fdt::VariableList>();
            if (std::find(joined.begin(), joined.end(), list.get()) != joined.end())
                continue;
            joined.push_back(list.get());
            list->DtmVariables()->Add(held.DtmVariable());
        }
    }
    return index;
}

// --- System tag and resource server ---

std::string ParameterListManager::SetSystemTag() {
    TraceAlways("ParameterListManager --> SetSystemTag returing [" + m_systemTag + "] ");
    return m_systemTag;
}

void ParameterListManager::SetSystemTag(std::string systemTag) {
    TraceAlways("ParameterListManager --> SetSystemTag to [" + systemTag + "] ");
    m_systemTag = std::move(systemTag);
}

std::shared_ptr<plinth::ResourceServer> ParameterListManager::SetResourceServer() {
    TraceAlways("ParameterListManager --> SetResourceServer returing [" + m_systemTag + "] ");
    return m_globalresourceserver;
}

void ParameterListManager::SetResourceServer(std::shared_ptr<plinth::ResourceServer> resourceServer) {
    TraceAlways("ParameterListManager --> SetResourceServer to [" + m_systemTag + "] ");
    m_globalresourceserver = std::move(resourceServer);
    // The parameter manager puts nothing when it is released; nothing has no language.
    if (!m_globalresourceserver)
        return;
    TraceAlways("ParameterListManager --> SetResourceServer --> m_globalresourceserver.LanguageId: " +
                std::to_string(m_globalresourceserver->LanguageId()) + " For [" + m_systemTag + "] ");
}

} // namespace PandevDtm
