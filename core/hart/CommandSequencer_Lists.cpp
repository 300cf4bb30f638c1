// The command lists of the online actions.
#include "core/hart/CommandSequencer.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/detail/CommandKey.h"
#include "core/hart/WriteMoves.h"
#include "core/hart/detail/TraceStep.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace PandevDtm {

namespace {

using PandevCommand::fdt_first;
using PandevCommand::fdt_intermediate;
using PandevCommand::fdt_last;
using PandevCommand::fdt_only;
using CommandList = GenericCommandManager::CommandList;

constexpr std::string_view kCommandSequencerListsClassName = "CommandSequencer";
constexpr int16_t kCommandSequencerListsCommand38 = 38;
constexpr int16_t kCommandSequencerListsSetClockCommand = 89;
constexpr int32_t kFullProgress = 100;
// The progress steps of the fixed lists.
constexpr int32_t kFixedStep = 9;
constexpr int32_t kFixedCompareStep = 10;
// Universal and common-practice commands; the SIL mode compares with them only.
constexpr int16_t kHighestCommonPracticeCommand = 127;

CommandList fixedList(std::initializer_list<int16_t> numbers) {
    CommandList list;
    list.reserve(numbers.size());
    for (const int16_t number : numbers)
        list.push_back({number, "0"});
    return list;
}

const CommandList& fixedUploadList() {
    static const CommandList list = fixedList({0, 3, 12, 13, 14, 15, 16, 20, 90, 512, 38});
    return list;
}

// 44 goes before 35: the device moves the range units with the PV units, so a 35 sent first
// would be undone.
const CommandList& fixedDownloadList() {
    static const CommandList list = fixedList({17, 18, 19, 22, 34, 44, 35, 47, 49, 89, 513, 38});
    return list;
}

// A mover goes before the first command that writes what it moves, the others keep their order:
// no write undoes another.
CommandList moversFirst(CommandList commands) {
    for (size_t position = 0; position < commands.size(); ++position) {
        const int16_t mover = commands[position].number;
        if (WriteMoves::of(mover).empty())
            continue;
        const auto at = commands.begin() + static_cast<std::ptrdiff_t>(position);
        const auto first = std::find_if(commands.begin(), at, [mover](const auto& command) {
            return WriteMoves::undoes(mover, command.number);
        });
        if (first != at)
            std::rotate(first, at, at + 1);
    }
    return commands;
}

std::vector<int16_t> numbersOf(const CommandList& commands) {
    std::vector<int16_t> numbers;
    numbers.reserve(commands.size());
    for (const auto& command : commands)
        numbers.push_back(command.number);
    return numbers;
}

const CommandList& fixedCompareList() {
    static const CommandList list = fixedList({0, 3, 12, 13, 14, 15, 20, 16});
    return list;
}

// Only, first, last or intermediate by the position in a list of n commands.
PandevCommand::Fdt_entryPoint entryPointAt(size_t position, size_t count) {
    if (count == 1)
        return fdt_only;
    if (position == 0)
        return fdt_first;
    return position + 1 == count ? fdt_last : fdt_intermediate;
}

// 100 / (n + 2), halves to even.
int32_t derivedStep(size_t count) {
    return static_cast<int32_t>(com::roundHalfEven(100.0 / static_cast<double>(count + 2)));
}

// The variables of the command in the index; a new empty list when it names none.
std::shared_ptr<fdt::VariableList> variablesOf(const ParameterListManager::CommandVariables& index,
                                               const GenericCommandManager::CommandId& command) {
    const auto found = index.find(detail::commandKey(command.number, command.extension));
    return found != index.end() ? found->second : std::make_shared<fdt::VariableList>();
}

// The index keys of the commands, so an index is built of their variables alone.
ParameterListManager::CommandKeys keysOf(const CommandList& commands) {
    ParameterListManager::CommandKeys keys;
    for (const auto& command : commands)
        keys.insert(detail::commandKey(command.number, command.extension));
    return keys;
}

void traceStarted(std::string_view operation) { detail::traceStep(kCommandSequencerListsClassName, operation, " started"); }
void traceEnded(std::string_view operation) { detail::traceStep(kCommandSequencerListsClassName, operation, " ended"); }

} // namespace

// --- Making the requests ---

GenericCommandManager::Command CommandSequencer::frameOf(const RequestSpec& spec) {
    return required(m_commandGenerator)
        .GenericCommandFrame(spec.command.number, spec.command.extension, spec.entryPoint, spec.cyclic, spec.progress,
                             spec.generateErrorMessage, spec.confirmation, spec.confirmationId);
}

void CommandSequencer::queue(const std::string& communicationReference, const RequestSpec& spec,
                             const std::shared_ptr<ParameterListManager>& parameterList,
                             const std::shared_ptr<fdt::VariableList>& variables, const std::string& invokeId) {
    const auto frame = frameOf(spec);
    if (!frame)
        return;
    const long before = m_requests->Count();
    BuildGenericCommand(communicationReference, frame, parameterList, variables, false, invokeId);
    if (spec.readBack && m_requests->Count() > before)
        m_requests->Item(m_requests->Count())->readBack(true);
}

void CommandSequencer::markOwnEnds(long queuedBefore) {
    const long count = m_requests->Count();
    if (count <= queuedBefore)
        return;
    const auto& first = m_requests->Item(queuedBefore + 1);
    const auto& last = m_requests->Item(count);
    if (first == last) {
        first->entryPoint(fdt_only);
        return;
    }
    first->entryPoint(fdt_first);
    last->entryPoint(fdt_last);
}

void CommandSequencer::fixUpEnds() {
    const long count = m_requests->Count();
    if (count == 0)
        return;
    if (count == 1) {
        m_requests->Item(1)->entryPoint(fdt_only);
        return;
    }
    m_requests->Item(1)->entryPoint(fdt_first);
    m_requests->Item(count)->entryPoint(fdt_last);
}

// --- Upload, download and upload for compare ---

CommandList CommandSequencer::withoutLeftOut(const CommandList& fixed) const {
    if (!m_leftOut || m_leftOut->Count() == 0)
        return fixed;
    CommandList commands;
    commands.reserve(fixed.size());
    for (const auto& command : fixed)
        if (!m_leftOut->Exists(std::to_string(command.number)))
            commands.push_back(command);
    return commands;
}

CommandList CommandSequencer::withoutClock(CommandList commands) {
    m_leftOutClock = false;
    if (m_sendClock)
        return commands;
    const auto clock = std::remove_if(commands.begin(), commands.end(),
                                      [](const auto& command) { return command.number == kCommandSequencerListsSetClockCommand; });
    m_leftOutClock = clock != commands.end();
    commands.erase(clock, commands.end());
    return commands;
}

CommandList CommandSequencer::persistentVariableCommands(bool write) const {
    return required(m_commandManager).HighestCommonCommands(required(m_parameterList).PersistentExternalNames(), write);
}

void CommandSequencer::queueActionList(const std::string& communicationReference, const CommandList& commands,
                                       int32_t step, const ActionRequests& action) {
    const long queuedBefore = m_requests->Count();
    // Indexed once: a search of the whole set per command made the queue quadratic.
    const auto byCommand = action.valuesOfDataSet ? required(m_parameterList).VariablesByCommand(keysOf(commands))
                                                  : ParameterListManager::CommandVariables{};
    // What a download writes are the data set's values, as their origins allow.
    CommandList written;
    if (action.valuesOfDataSet) {
        written = commandsToWrite(commands, action.confirmationId, [](const GenericCommandManager::CommandId&) {
            return static_cast<const fdt::VariableList*>(nullptr);
        });
        // A download that writes no value changed no configuration: other masters keep the sign
        // that it changed.
        if (!m_accounts[action.confirmationId].sentAny())
            std::erase_if(written, [](const auto& command) { return command.number == kCommandSequencerListsCommand38; });
        withReadBacks(written);
    }
    const CommandList& list = action.valuesOfDataSet ? written : commands;
    const size_t count = list.size();
    for (size_t position = 0; position < count; ++position) {
        const auto& command = list[position];
        // A download's read-backs report no step of their own: the list's steps are its writes.
        const bool readBack = action.valuesOfDataSet && WriteMoves::isReadBack(command.number);
        const RequestSpec spec{.command = command,
                               .entryPoint = entryPointAt(position, count),
                               .progress = readBack ? 0 : std::min(step * static_cast<int32_t>(position + 2), kFullProgress),
                               .generateErrorMessage = action.generateErrorMessage,
                               .confirmationId = action.confirmationId,
                               .readBack = readBack};
        const auto values = action.valuesOfDataSet ? variablesOf(byCommand, command) : nullptr;
        queue(communicationReference, spec, action.parameterList, values);
    }
    // A request left out (no definition, or nothing packed) hands its first or last marking to
    // the nearest request of the same list, never to another action's.
    markOwnEnds(queuedBefore);
    // With every command left out no answer would ever end the action: it ends as the next
    // request is asked for, as an action whose last request was dropped does.
    if (m_requests->Count() == queuedBefore) {
        auto end = std::make_shared<OnlineRequestEntry>();
        end->confirmationId(action.confirmationId);
        end->entryPoint(fdt_only);
        TraceAlways("CommandSequencer --> action " + std::to_string(action.confirmationId) +
                    ": every command left out, nothing to send");
        m_droppedEnds.push_back(std::move(end));
    }
}

void CommandSequencer::withReadBacks(CommandList& written) const {
    CommandList reads;
    for (const int16_t read : WriteMoves::readsAfter(numbersOf(written)))
        if (!DeviceLacks(read) && !RevisionLacks(read))
            reads.push_back({read, "0"});
    if (reads.empty())
        return;
    // Read before the closing 38, so that the reset of the flag is the write's last word.
    const auto closing = std::find_if(written.begin(), written.end(),
                                      [](const auto& command) { return command.number == kCommandSequencerListsCommand38; });
    written.insert(closing, reads.begin(), reads.end());
}

GenericCommandManager::CommandList CommandSequencer::dataSetCommands(const CommandList& fixed, bool write,
                                                                     bool commonOnly) const {
    const auto& manager = required(m_commandManager);
    if (manager.HasDefaultCommands())
        return fixed;
    // The definitions at hand say which commands there are: those of the fixed list they lack
    // are none to send, and the commands of the persistent variables join it before its closing 38.
    CommandList commands;
    for (const auto& command : fixed)
        if (manager.GetCommand(command.number, command.extension))
            commands.push_back(command);
    const auto isClosing = [](const auto& command) { return command.number == kCommandSequencerListsCommand38; };
    for (const auto& command : persistentVariableCommands(write)) {
        if ((commonOnly && command.number > kHighestCommonPracticeCommand) ||
            std::find(commands.begin(), commands.end(), command) != commands.end())
            continue;
        commands.insert(std::find_if(commands.begin(), commands.end(), isClosing), command);
    }
    return commands;
}

void CommandSequencer::queueDataSetList(const std::string& communicationReference, const CommandList& fixed,
                                        const ActionRequests& action) {
    const bool download = action.confirmationId == kDownload;
    const bool defaults = required(m_commandManager).HasDefaultCommands();
    // A download hands the commands the device lacks to the rule of writes, which says so.
    const CommandList commands = download ? downloadCommands() : withoutLeftOut(dataSetCommands(fixed, false));
    const int32_t step = defaults ? kFixedStep : derivedStep(commands.size());
    queueActionList(communicationReference, commands, step, action);
}

GenericCommandManager::CommandList CommandSequencer::downloadCommands() {
    return moversFirst(withoutClock(dataSetCommands(fixedDownloadList(), true)));
}

std::vector<std::string> CommandSequencer::DownloadedNames() {
    // Asking builds no download: the memory of the last one's clock stays.
    const bool leftOutClock = m_leftOutClock;
    const CommandList commands = downloadCommands();
    m_leftOutClock = leftOutClock;
    std::vector<std::string> names;
    for (const auto& command : commands) {
        // The clock a download sets runs on: no read gives back what it wrote.
        if (command.number == kCommandSequencerListsSetClockCommand)
            continue;
        const WriteCheck check = checkWrite(command, nullptr);
        if (check.verdict != WriteCheck::Send)
            continue;
        for (const auto& name : check.carried)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    }
    return names;
}

std::vector<std::string> CommandSequencer::DownloadCarriedNames() {
    const bool leftOutClock = m_leftOutClock;
    const CommandList commands = downloadCommands();
    m_leftOutClock = leftOutClock;
    std::vector<std::string> names;
    for (const auto& command : commands) {
        if (RevisionLacks(command.number) || (m_leftOut && m_leftOut->Exists(std::to_string(command.number))))
            continue;
        for (const auto& [name, entered] : checkWrite(command, nullptr).values)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    }
    return names;
}

GenericCommandManager::CommandList CommandSequencer::UploadCommands() const {
    return dataSetCommands(fixedUploadList(), false);
}

void CommandSequencer::BuildUploadCommands(const std::string& communicationReference) {
    traceStarted("BuildUploadCommands");
    queueDataSetList(communicationReference, fixedUploadList(), {kUpload, true, m_parameterList, false});
    traceEnded("BuildUploadCommands");
}

void CommandSequencer::BuildDownloadCommands(const std::string& communicationReference) {
    traceStarted("BuildDownloadCommands");
    // Each request carries the data set's values of its command.
    queueDataSetList(communicationReference, fixedDownloadList(), {kDownload, true, m_parameterList, true});
    traceEnded("BuildDownloadCommands");
}

void CommandSequencer::BuildUploadForCompareCommands(const std::string& communicationReference) {
    traceStarted("BuildUploadForCompareCommands");
    // The device's values go to the online list, beside the data set.
    const ActionRequests compare{kUploadForCompare, false, m_onlineParameterList, false};
    // The SIL mode compares with the universal and common-practice commands only.
    CommandList all = withoutLeftOut(dataSetCommands(fixedCompareList(), false, m_bSILMode));
    // What the download writes is read back whole, or the compare could not say the device holds it.
    std::vector<std::string> unread = DownloadedNames();
    for (const auto& command : all) {
        const auto read = required(m_parameterList).VariableNamesForCommand(command.number, command.extension);
        std::erase_if(unread, [&read](const std::string& name) { return read->Exists(name); });
    }
    for (const auto& command : required(m_commandManager).HighestCommonCommands(unread, false)) {
        if ((m_bSILMode && command.number > kHighestCommonPracticeCommand) || DeviceLacks(command.number) ||
            std::find(all.begin(), all.end(), command) != all.end())
            continue;
        all.push_back(command);
    }
    const int32_t step = required(m_commandManager).HasDefaultCommands() ? kFixedCompareStep : derivedStep(all.size());
    queueActionList(communicationReference, all, step, compare);
    traceEnded("BuildUploadForCompareCommands");
}

// --- Configuration and wireless configuration writes ---

std::shared_ptr<fdt::VariablesDocument> CommandSequencer::loadVariables(const com::Variant& vars) const {
    if (vars.type() != com::VarType::String)
        return nullptr;
    std::shared_ptr<fdt::VariablesDocument> document;
    fdt::VariablesConverter converter;
    if (!converter.Read(vars.toString(), document, m_schemaCache))
        return nullptr;
    return document;
}

void CommandSequencer::queueWriteList(const std::string& communicationReference, const fdt::VariablesDocument& document,
                                      int32_t confirmationId, bool withReadBacks) {
    // The document's variables by name; the first of a name counts.
    std::unordered_map<std::string, std::shared_ptr<fdt::DtmVariable>> byName;
    std::vector<std::string> names;
    for (const auto& variable : *document.DtmVariables()) {
        if (!variable)
            continue;
        names.push_back(variable->name());
        byName.emplace(variable->name(), variable);
    }
    // A value only a later revision's command writes reaches the rule with that command, which
    // the rule refuses naming it: sent without it, the write would report as written a value the
    // device never got.
    auto chosen = moversFirst(required(m_commandManager).WriteCommandsFor(names));
    const auto byCommand = required(m_parameterList).VariablesByCommand(keysOf(chosen));
    // The document's values of the variables each command carries, in the list's order.
    std::unordered_map<std::string, std::shared_ptr<fdt::VariableList>> givenByCommand;
    for (const auto& command : chosen) {
        auto values = std::make_shared<fdt::VariableList>();
        for (const auto& carried : *variablesOf(byCommand, command)->DtmVariables()) {
            if (!carried)
                continue;
            if (const auto found = byName.find(carried->name()); found != byName.end())
                values->DtmVariables()->Add(found->second);
        }
        givenByCommand.emplace(detail::commandKey(command.number, command.extension), std::move(values));
    }
    const auto givenOf = [&givenByCommand](const GenericCommandManager::CommandId& command) {
        const auto found = givenByCommand.find(detail::commandKey(command.number, command.extension));
        return found != givenByCommand.end() ? found->second.get() : nullptr;
    };
    const auto refusedBefore = m_packFailures.find(confirmationId);
    const std::string before = refusedBefore != m_packFailures.end() ? refusedBefore->second : std::string();
    auto commands = commandsToWrite(chosen, confirmationId, givenOf);
    if (const auto refused = m_packFailures.find(confirmationId); refused != m_packFailures.end() && refused->second != before) {
        // The configuration's values go in commands of their own: a value the rule refuses keeps
        // back only itself, and the write's account names it with why. A refusal that leaves
        // nothing to send, or one of the wireless write, stops the whole write.
        if (confirmationId != kWriteConfiguration || commands.empty())
            return;
        if (before.empty())
            m_packFailures.erase(refused);
        else
            refused->second = before;
    }
    const size_t writes = commands.size();
    if (withReadBacks) {
        commands.push_back({kCommandSequencerListsCommand38, "0"});
        this->withReadBacks(commands);
    }
    if (commands.empty())
        return;
    for (size_t position = 0; position < commands.size(); ++position) {
        const auto& command = commands[position];
        const auto* given = position < writes ? givenOf(command) : nullptr;
        const auto values = given ? givenByCommand.at(detail::commandKey(command.number, command.extension))
                                  : std::make_shared<fdt::VariableList>();
        // The ends are the queue's own, as fixUpEnds marks them: a request queued before opens the write.
        const RequestSpec spec{.command = command,
                               .entryPoint = fdt_intermediate,
                               .confirmationId = confirmationId,
                               .readBack = position >= writes && WriteMoves::isReadBack(command.number)};
        queue(communicationReference, spec, m_parameterList, values);
    }
    fixUpEnds();
}

void CommandSequencer::BuildWriteConfigurationCommands(const std::string& communicationReference,
                                                       const com::Variant& vars) {
    traceStarted("BuildWriteConfigurationCommands");
    if (const auto document = loadVariables(vars))
        queueWriteList(communicationReference, *document, kWriteConfiguration, true);
    traceEnded("BuildWriteConfigurationCommands");
}

void CommandSequencer::BuildWriteWirelessCnfgCommands(const std::string& CommunicationReference,
                                                      const com::Variant& vars) {
    traceStarted("BuildWriteWirelessCnfgCommands");
    const auto failure = com::trap([&] {
        if (const auto document = loadVariables(vars))
            queueWriteList(CommunicationReference, *document, kWriteWirelessConfiguration, false);
    });
    if (failure) {
        TraceAlways("CommandSequencer --> BuildWriteWirelessCnfgCommands Failed");
        return;
    }
    traceEnded("BuildWriteWirelessCnfgCommands");
}

// --- Observation and cyclic read ---

void CommandSequencer::BuildObservationCommands(const std::string& communicationReference,
                                                const std::string& invokeId) {
    traceStarted("BuildObservationCommands");
    // Command 0 opens the observation under an id of its own; it is the observation's request,
    // so its failure ends no other action.
    const RequestSpec identity{
        .command = {0, "0"}, .entryPoint = fdt_first, .generateErrorMessage = true, .confirmationId = kObservation};
    queue(communicationReference, identity, m_parameterList, nullptr);
    // Each answer of 9, 3 and 8 is an observation step of its own; 3 repeats.
    for (const int16_t number : {int16_t{9}, int16_t{3}, int16_t{8}}) {
        const RequestSpec step{.command = {number, "0"},
                               .entryPoint = fdt_only,
                               .cyclic = number == 3,
                               .confirmation = false,
                               .confirmationId = kObservation};
        queue(communicationReference, step, m_parameterList, nullptr, invokeId);
    }
    traceEnded("BuildObservationCommands");
}

void CommandSequencer::BuildReadCyclicDiagnosisRequest(const std::string& communicationReference,
                                                       const std::string& invokeId) {
    traceStarted("BuildReadCyclicDiagnosisRequest");
    // Intermediate: it repeats until the reading stops and never completes an action.
    const RequestSpec diagnosis{.command = {2, "0"},
                                .entryPoint = fdt_intermediate,
                                .cyclic = true,
                                .confirmation = false,
                                .confirmationId = kCyclicRead};
    queue(communicationReference, diagnosis, m_parameterList, nullptr, invokeId);
    traceEnded("BuildReadCyclicDiagnosisRequest");
}

} // namespace PandevDtm
