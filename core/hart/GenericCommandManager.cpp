// Start-up, release, choosing and loading the definition files, and the lookups.
#include "core/hart/GenericCommandManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandDefinitionFiles.h"
#include "core/hart/detail/CommandKey.h"
#include "core/hart/detail/TraceStep.h"
#include "core/parameters/ParameterManager.h"

#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/NumberData.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"

#include <algorithm>
#include <string>
#include <vector>

namespace PandevDtm {

namespace {

constexpr std::string_view kGenericCommandManagerClassName = "GenericCommandManager";
// Number of the resource text whose "#1" UpdateDeviceType replaces with the file it was loading.
constexpr long kLoadFailedText = 1644;

// Hands out a reference into the definition's name object, not a copy, so the definition has to
// stay alive while the caller uses the name.
const std::string& parameterNameOf(PandevCommand::CXML_CmdParameter& parameter) {
    const auto name = parameter.ParameterName();
    // The error leaves makeParameterSet and the whole load, and UpdateDeviceType then reports the
    // file as failed.
    if (!name)
        com::raise(com::err::ObjectNotSet, std::string(kGenericCommandManagerClassName), "A parameter definition without its name");
    return name->name();
}

// The parameter sets of the definitions the instances of this thread took, by the trees they
// were made from. A tree is shared for as long as its file stands unchanged on disk; the trees'
// addresses are compared while they live, so a set is never taken for trees made later at the
// same address.
struct SharedParameterSet {
    // These pointers are weak so that the list keeps neither trees nor sets alive; an instance's
    // m_parameterSet does that for the set.
    std::weak_ptr<PandevCommand::CXML_FDT> defaults;
    std::weak_ptr<PandevCommand::CXML_FDT> root;
    // An expired weak pointer locks to null, just like one that was never set. Without this flag,
    // a set made from default tree D and root R would, once D is gone, also match a request for R
    // without defaults.
    bool withDefaults = false;
    std::weak_ptr<GenericCommandManager::CmdParameterCollection> set;

    bool madeFrom(const std::shared_ptr<PandevCommand::CXML_FDT>& defaultTree,
                  const std::shared_ptr<PandevCommand::CXML_FDT>& rootTree) const {
        return withDefaults == (defaultTree != nullptr) && root.lock() == rootTree && defaults.lock() == defaultTree;
    }
};
// The list belongs to one thread, so it is read and changed without a lock.
thread_local std::vector<SharedParameterSet> sharedParameterSets;

} // namespace

void GenericCommandManager::traceStep(std::string_view operation, std::string_view step) {
    detail::traceStep(kGenericCommandManagerClassName, operation, step);
}

GenericCommandManager::GenericCommandManager()
    : m_resourceBase(os::programFolder() + "\\PandevResources"),
      m_xmlFolder(os::programFolder() + "\\..\\XML\\"),
      m_commands(std::make_shared<PandevCommand::CXML_FDT>()) {
    MemoryCountInitialized(kGenericCommandManagerClassName);
}

// The connections go first, so that no event is delivered while the members below are being
// dropped.
GenericCommandManager::~GenericCommandManager() {
    m_parameterChanged.disconnect();
    m_reread.disconnect();
    m_commands.reset();
    m_commandTable.reset();
    m_defaultDefinitions.reset();
    m_standardCommands.reset();
    MemoryCountTerminated(kGenericCommandManagerClassName);
}

// The steps share one error trap: the first that fails skips those after it and the result is
// False. The definitions come last because loading them needs the schema cache, the project path
// and the message service taken before.
bool GenericCommandManager::Initialize(std::shared_ptr<xml::SchemaCache> schemaCache,
                                       std::shared_ptr<ParameterListManager> parameterListManager,
                                       const std::shared_ptr<Main>& dtm) {
    traceStep("Initialize", " started");
    const bool done = com::resumeNext([&] {
        m_schemaCache = std::move(schemaCache);
        m_objParameterListManager = std::move(parameterListManager);
        // shared_from_this needs an owner, so the object must already be held by a shared_ptr when
        // Initialize runs. The handlers capture the weak pointer because a strong one would let
        // the connections this object holds keep the object itself alive.
        std::weak_ptr<GenericCommandManager> weak = std::static_pointer_cast<GenericCommandManager>(shared_from_this());
        m_reread = CommandDefinitionFiles::Reread().connect([weak](const std::string& file, const std::string& state) {
            if (auto self = weak.lock())
                self->definitionsFileReread(file, state);
        });
        m_parameterChanged = required(m_objParameterListManager)
                                 .ParameterChanged.connect([weak](const auto&, const auto& changed) {
                                     if (auto self = weak.lock())
                                         self->m_objParameterListManager_ParameterChanged(changed);
                                 });
        m_dtm = dtm;
        const auto kernel = required(dtm).DtmKernel();
        m_userMessageService = required(kernel).UserMessageService();
        m_resourceServer = kernel->ResourceServer();
        const auto functions = std::dynamic_pointer_cast<FunctionManager>(kernel->FunctionManager());
        m_functionManager = functions;
        m_projectPath = required(functions).ProjectRelatedPath();
        // SetDeviceType takes its identity arguments by reference to write a refusal back, so it
        // needs variables here, not literals. Zero for both leads chooseFile to the default file.
        int32_t none = 0;
        int32_t alsoNone = 0;
        SetDeviceType(none, alsoNone, "");
    });
    traceStep("Initialize", " ended");
    return done;
}

// The loaded tree, the command table and the parameter set stay until destruction, so GetCommand
// still answers after this. Whatever needs the offline list or a service raises error 91 from here
// on.
bool GenericCommandManager::Release() {
    traceStep("Release", " started");
    m_schemaCache.reset();
    m_parameterChanged.disconnect();
    m_objParameterListManager.reset();
    m_userMessageService.reset();
    m_resourceServer.reset();
    m_functionManager.reset();
    traceStep("Release", " ended");
    return true;
}

void GenericCommandManager::ManufacturerID(int32_t value) { putIdentityPart(m_manufacturerID, value, "ManufacturerID"); }

void GenericCommandManager::DeviceTypeID(int32_t value) { putIdentityPart(m_deviceTypeID, value, "DeviceTypeID"); }

// The two halves of an identity load separately. Going from 0/0 to manufacturer 5 and device type
// 7 through the two puts first chooses a file for 5/0 and then one for 5/7. A put of the value
// already stored chooses nothing.
void GenericCommandManager::putIdentityPart(int32_t& stored, int32_t value, std::string_view property) {
    traceStep(property, " started");
    if (value != stored) {
        stored = value;
        UpdateDeviceType(false);
    }
    traceStep(property, " ended");
}

void GenericCommandManager::ReloadCommandDefinitions() {
    traceStep("ReloadCommandDefinitions", " started");
    UpdateDeviceType(true);
    traceStep("ReloadCommandDefinitions", " ended");
}

// --- Choosing and loading a file ---

void GenericCommandManager::UpdateDeviceType(bool reset) {
    traceStep("UpdateDeviceType", " started");
    // chooseFile does not return an empty name, so clearing the remembered one makes the
    // comparison in loadDefinitions fail and the file is loaded even if its name is the same.
    if (reset)
        m_lastLoadedFile.clear();
    // Both texts live outside the trapped call so that what loadDefinitions had filled in before
    // an error can still be shown.
    std::string file;
    std::string loaderError;
    if (!com::resumeNext([&] { loadDefinitions(file, loaderError); })) {
        showLoadMessage(com::Replace(resourceText(kLoadFailedText), "#1", file));
        // This text is set when the loader returned a message along with a tree and taking over
        // that tree then failed. A load that yields no tree raises nothing and shows its message
        // in loadDefinitions, so it is not shown twice.
        if (!loaderError.empty())
            showLoadMessage(loaderError);
    }
    traceStep("UpdateDeviceType", " ended");
}

void GenericCommandManager::loadDefinitions(std::string& file, std::string& loaderError) {
    file = chooseFile();
    if (file == m_lastLoadedFile)
        return;
    // Remembered before loading: a file that fails is not tried again for the same choice.
    m_lastLoadedFile = file;
    // The state told belonged to the content loaded before; after a new load a change counts as
    // news again.
    m_rereadStateTold.clear();
    // Loading can itself announce the file as read anew. While this name is set,
    // definitionsFileReread ignores the announcement, since this instance is the one taking the
    // new content.
    m_sLoadingFile = file;
    const auto loaded = CommandDefinitionFiles::Load(file, m_schemaCache);
    m_sLoadingFile.clear();
    loaderError = loaded.errorString;
    if (!loaded.root) {
        // Without a tree, m_commands and the command table keep what they held before; just the
        // flag changes.
        m_bHasDefaultCommands = true;
        showLoadMessage(loaded.errorString);
        return;
    }
    // Set before takeDefinitions, which passes m_commands on to the offline list.
    m_commands = loaded.root;
    takeDefinitions(loaded.root);
}

// Each way out sets m_bHasDefaultCommands to match the returned file, because takeDefinitions
// decides by that flag whether the tree becomes the default definitions.
std::string GenericCommandManager::chooseFile() {
    const std::string defaultFile = m_xmlFolder + std::string(kDefaultFile);
    // Both codes have to be zero: manufacturer 0 with device type 7 still goes on to look for a
    // file of its own.
    if (m_manufacturerID == 0 && m_deviceTypeID == 0) {
        m_bHasDefaultCommands = true;
        return defaultFile;
    }
    // Without a project folder there is no device type file to find (and no root folder to search).
    if (m_projectPath.empty()) {
        m_bHasDefaultCommands = true;
        return defaultFile;
    }
    const auto& resources = required(m_resourceServer);
    const auto languageId = static_cast<int16_t>(resources.LanguageId());
    const auto defaultLanguageId = static_cast<int16_t>(resources.DefaultLanguageId());
    const std::string file = FindDeviceXmlFile(m_projectPath, CommandDefinitionKind, m_manufacturerID, m_deviceTypeID,
                                               languageId, defaultLanguageId, m_deviceTypeVersion);
    // An empty result means that no file fits the identity, version and languages. The default
    // file then stands in, and the user hears of files left unused, even if the default
    // definitions are already loaded.
    m_bHasDefaultCommands = file.empty();
    if (file.empty())
        noticeUnusedFiles();
    return file.empty() ? defaultFile : file;
}

void GenericCommandManager::definitionsFileReread(const std::string& file, const std::string& state) {
    // The instance that reads the file anew takes what it read.
    if (m_bHasDefaultCommands || m_lastLoadedFile.empty() || !m_sLoadingFile.empty())
        return;
    // The event carries the path in native form, so the remembered name is brought into that form
    // before comparing.
    if (os::nativePath(m_lastLoadedFile).string() != file)
        return;
    // Other instances opening and closing parse the same new state again: the user hears of each
    // change once.
    if (!state.empty() && state == m_rereadStateTold)
        return;
    // An empty state is not treated as already told, so repeated events without a state each give
    // a message.
    m_rereadStateTold = state;
    // Trapped so that a failing message does not travel back into the instance whose load raised
    // the event.
    com::resumeNext([&] {
        showIdentityMessage("The command definitions file " + file +
                            " changed on disk. This DTM keeps the definitions it loaded from it before until it loads "
                            "them again.");
    });
}

void GenericCommandManager::noticeUnusedFiles() {
    parameterManager()->NoticeUnusedDeviceFiles(CommandDefinitionKind, m_projectPath, m_manufacturerID, m_deviceTypeID,
                                                m_deviceTypeVersion, "The default command definitions are used.");
}

// The order matters: the default tree is stored before parameterSet compares it with the root, the
// table is filled before its keys are recorded as standard, and the offline list and the functions
// are told last, when the new definitions are in place.
void GenericCommandManager::takeDefinitions(const std::shared_ptr<PandevCommand::CXML_FDT>& root) {
    ClearCommandList();
    if (m_bHasDefaultCommands)
        m_defaultDefinitions = root;
    m_parameterSet = parameterSet(root);
    const auto& parameters = m_parameterSet;
    // A standard command keeps its default definition; a device type's file only adds commands.
    std::vector<std::string> ownValueWrites;
    for (const auto& command : *root->HARTCommand()) {
        const std::string key = detail::commandKey(required(command).commandNumber(), command->commandExtension());
        // If command 1 was kept from the default file, a device type's command 1 with the same
        // extension is skipped while its command 130 is added. Of two definitions with one key in
        // the same file, the first wins.
        if (m_commandTable->Exists(key))
            continue;
        // A write of the device's own values (its identity, counters, process values) would make
        // them configuration: it is left out, and the user told so once, as the file is loaded.
        if (const std::string written = ownValuesWritten(*command); !written.empty()) {
            // Gives entries such as "command 130 (PV, PV_CURR)", joined into a single message
            // after the loop.
            ownValueWrites.push_back("command " + std::to_string(command->commandNumber()) + " (" + written + ")");
            continue;
        }
        m_commandTable->Add(command, key);
    }
    if (!ownValueWrites.empty())
        com::resumeNext([&] {
            showIdentityMessage("The command definitions file " + m_lastLoadedFile +
                                " declares writes of values that are the device's own; they are left out: " +
                                com::Join(ownValueWrites, ", ") + ".");
        });
    // Runs after the loop, so the recorded keys are those of the table; a write left out above
    // does not become a standard command.
    if (m_bHasDefaultCommands)
        SetCommandsAsStandardCommands();
    required(m_objParameterListManager).SetCommandParameter(m_commands, parameters);
    // The temporary from lock() lives to the end of the statement and so holds the function
    // manager through the call.
    required(m_functionManager.lock()).ResetFunctions();
}

std::string GenericCommandManager::ownValuesWritten(PandevCommand::CXML_HARTCommand& command) {
    // An action (a flag reset that carries the counter it resets) moves no value of the data set.
    if (command.commandType() != PandevCommand::fdt_write || !command.Request())
        return {};
    std::vector<std::string> names;
    for (const auto& field : *command.Request()->ParameterName()) {
        const std::string& name = required(field).name();
        // A name that occurs in several request fields is listed once.
        if (ParameterListManager::IsDevicesOwn(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return com::Join(names, ", ");
}

std::shared_ptr<GenericCommandManager::CmdParameterCollection> GenericCommandManager::parameterSet(
    const std::shared_ptr<PandevCommand::CXML_FDT>& root) const {
    // When the default tree is itself the root, the set counts as made without defaults. With
    // default tree D and device type tree R the entries are thus {none, D} and {D, R}.
    const auto defaults = m_defaultDefinitions != root ? m_defaultDefinitions : nullptr;
    // Entries whose last user has gone are dropped here, which keeps the list from growing with
    // each file loaded.
    std::erase_if(sharedParameterSets, [](const SharedParameterSet& shared) { return shared.set.expired(); });
    for (const auto& shared : sharedParameterSets) {
        if (!shared.madeFrom(defaults, root))
            continue;
        if (auto set = shared.set.lock())
            return set;
    }
    auto set = makeParameterSet(root);
    // The entry records the set weakly; the returned pointer is what keeps it alive. Later
    // instances on this thread with the same trees receive this very collection, so it must not be
    // changed afterwards.
    sharedParameterSets.push_back({defaults, root, defaults != nullptr, set});
    return set;
}

std::shared_ptr<GenericCommandManager::CmdParameterCollection> GenericCommandManager::makeParameterSet(
    const std::shared_ptr<PandevCommand::CXML_FDT>& root) const {
    // The device type's file overrides and extends the default parameters.
    auto parameters = std::make_shared<CmdParameterCollection>();
    // The default definitions over themselves are just themselves, in their order.
    if (m_defaultDefinitions && m_defaultDefinitions != root) {
        for (const auto& parameter : *m_defaultDefinitions->CmdParameter())
            parameters->Add(parameter, parameterNameOf(required(parameter)));
    }
    for (const auto& parameter : *root->CmdParameter()) {
        const std::string& name = parameterNameOf(required(parameter));
        // Removing and adding again moves an overridden parameter to the end. Defaults A, B, C
        // with a root that defines B and X give A, C, B, X. The name refers into the new
        // definition, not the removed one, so it can still be used for the Add.
        if (parameters->Exists(name))
            parameters->Remove(name);
        parameters->Add(parameter, name);
    }
    return parameters;
}

// --- Standard commands ---

void GenericCommandManager::ClearCommandList() {
    // Positions start at 1 and the loop runs downwards, because a removal shifts the entries
    // behind it: after removing 3, the old 4 becomes 3, which has already been visited.
    for (long position = m_commandTable->Count(); position >= 1; --position) {
        com::resumeNext([&] {
            const auto& command = required(m_commandTable->Item(position));
            if (IsStandardCommand(command.commandNumber(), command.commandExtension()))
                return;
            // The address is forgotten before the removal, which may free the command. A stale
            // address could later match a shared command at the same place, and GetCommandToChange
            // would hand that out as this instance's own.
            m_ownCommands.erase(&command);
            m_commandTable->Remove(position);
        });
    }
}

void GenericCommandManager::SetCommandsAsStandardCommands() {
    std::unordered_set<std::string> keys;
    for (const auto& command : *m_commandTable)
        keys.insert(detail::commandKey(command->commandNumber(), command->commandExtension()));
    m_standardCommands = std::move(keys);
}

bool GenericCommandManager::IsStandardCommand(int16_t number, std::string_view extension) const {
    traceStep("IsStandardCommand", " started");
    // While the standard keys are unset the answer is True, so ClearCommandList removes nothing
    // before the default file has been taken.
    const bool standard = !m_standardCommands || m_standardCommands->contains(detail::commandKey(number, extension));
    traceStep("IsStandardCommand", " ended");
    return standard;
}

// --- Lookups ---

GenericCommandManager::Command GenericCommandManager::GetCommand(int16_t number, std::string_view extension) const {
    traceStep("GetCommand", " started");
    const Command* command = m_commandTable->Find(detail::commandKey(number, extension));
    traceStep("GetCommand", " ended");
    // The caller gets its own shared pointer, so the definition outlives a later clearing of the
    // table.
    return command ? *command : nullptr;
}

GenericCommandManager::Command GenericCommandManager::GetCommandToChange(int16_t number, std::string_view extension) {
    const std::string key = detail::commandKey(number, extension);
    // Points at the table's own entry, so the assignment below replaces the definition under the
    // same key and in the same position.
    Command* held = m_commandTable->Find(key);
    if (!held || !*held)
        return nullptr;
    // A second call finds the copy already recorded and returns it with the earlier changes. The
    // copy lasts as long as its table entry: loading other definitions drops it unless the command
    // is a standard one.
    if (!m_ownCommands.contains(held->get())) {
        *held = (*held)->CopyWithSharedData();
        m_ownCommands.insert(held->get());
    }
    return *held;
}

std::shared_ptr<GenericCommandManager::ResponseCodeCollection> GenericCommandManager::GetResponseCodesForCommand(
    int16_t number, std::string_view extension) const {
    traceStep("GetResponseCodesForCommand", " started");
    const auto command = GetCommand(number, extension);
    const auto response = command ? command->Response() : nullptr;
    // For a defined response this is the definition's own collection, shared with other instances,
    // and not to be modified. An unknown command and one without a response both give a new empty
    // collection.
    auto codes = response ? response->CmdResponseCode() : std::make_shared<ResponseCodeCollection>();
    traceStep("GetResponseCodesForCommand", " ended");
    return codes;
}

bool GenericCommandManager::IsCommandNumberField(std::string_view name) {
    return name == "CMD_NUM" || name == "CMD_NUM_513";
}

std::shared_ptr<fdt::DtmVariableList> GenericCommandManager::GetRequestParametersForCommand(
    int16_t number, std::string_view extension) {
    traceStep("GetRequestParametersForCommand", " started");
    auto variables = std::make_shared<fdt::DtmVariableList>();
    const auto command = GetCommand(number, extension);
    const auto request = command ? command->Request() : nullptr;
    // An unknown command and one without a request both end in an empty list, which callers cannot
    // tell apart by the result.
    if (request)
        addRequestParameters(*request, number, *variables);
    traceStep("GetRequestParametersForCommand", " ended");
    return variables;
}

std::optional<ValueShape> GenericCommandManager::DefinedShape(std::string_view name) const {
    // Looks in the merged set, so a device type's definition takes precedence over the default one
    // of the same name.
    const auto* found = m_parameterSet ? m_parameterSet->Find(name) : nullptr;
    if (!found || !*found)
        return std::nullopt;
    return ValueShape{(*found)->dataType(), (*found)->size()};
}

void GenericCommandManager::addRequestParameters(PandevCommand::CXML_Request& request, int16_t number,
                                                 fdt::DtmVariableList& variables) {
    for (const auto& field : *request.ParameterName()) {
        const std::string& name = required(field).name();
        if (IsConstantName(name)) {
            // Added without a key, so several constants can stand in one request without clashing.
            auto constant = CreateVariable(name, fdt::fdt_byte);
            constant->Value()->XML_Variant()->setByteLength(1);
            variables.Add(std::move(constant));
            continue;
        }
        const auto parameter = required(m_objParameterListManager).GetParameterByName(name);
        // A name the offline list does not know is passed over silently, so the result can hold
        // fewer variables than the request has fields.
        if (!parameter)
            continue;
        // The data set's own variable: the packer reads its current value.
        const auto variable = parameter->DtmVariable();
        // Resolved anew in each trapped step, so that a missing variable or value raises inside
        // the trap and the remaining steps still run.
        auto valueType = [&]() -> fdt::Variant& { return required(required(required(variable).Value()).XML_Variant()); };
        if (IsCommandNumberField(name))
            com::resumeNext([&] { required(valueType().NumberData()).setNumber(number); });
        // Changes the data set's own variable, not a copy, so the length stays in force after this
        // call.
        com::resumeNext([&] { valueType().setByteLength(parameter->size()); });
        com::resumeNext([&] {
            // A name the request carries twice yields one variable, at the place of its first
            // occurrence.
            if (!variables.Exists(name))
                variables.Add(variable, name);
        });
    }
}

// --- Services of the kernel ---

std::shared_ptr<ParameterManager> GenericCommandManager::parameterManager() const {
    // Looked up through the DTM on each call and not stored. A DTM that has gone, a missing kernel
    // or a manager of another type raises error 91.
    const auto dtm = m_dtm.lock();
    const auto kernel = required(dtm).DtmKernel();
    auto manager = std::dynamic_pointer_cast<ParameterManager>(required(kernel).ParameterManager());
    required(manager);
    return manager;
}

std::string GenericCommandManager::systemTag() const {
    const auto dtm = m_dtm.lock();
    // An empty tag stands in once the DTM object has gone, so a message can still be shown.
    return dtm ? dtm->systemTag() : std::string();
}

std::string GenericCommandManager::resourceText(long number) const {
    return required(m_resourceServer).GetText(number, m_resourceBase);
}

void GenericCommandManager::showLoadMessage(const std::string& text) const {
    required(m_userMessageService).ShowError(text, systemTag());
}

void GenericCommandManager::showIdentityMessage(const std::string& text) const {
    required(m_userMessageService).ShowWarning(text, systemTag());
}

} // namespace PandevDtm
