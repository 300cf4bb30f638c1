// The choice of commands that read or write a set of variables.
#include "core/hart/GenericCommandManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/hart/detail/CommandKey.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "ZEBPDParameterAccess/CXML_Access.h"
#include "com/Strings.h"

#include <unordered_map>
#include <utility>

namespace PandevDtm {

namespace {

constexpr std::string_view kChoice = "HighestCommonCommands";

std::string keyOf(const GenericCommandManager::CommandId& command) {
    return detail::commandKey(command.number, command.extension);
}

// Whether the command's response carries the variable (exact comparison).
bool responseCarries(PandevCommand::CXML_HARTCommand& command, std::string_view name) {
    const auto response = command.Response();
    if (!response)
        return false;
    for (const auto& field : *response->ParameterName()) {
        if (field && field->name() == name)
            return true;
    }
    return false;
}

bool hasChosenCandidate(const std::vector<GenericCommandManager::CommandId>& candidates,
                        const std::unordered_set<std::string>& chosen) {
    for (const auto& candidate : candidates) {
        if (chosen.contains(keyOf(candidate)))
            return true;
    }
    return false;
}

void append(GenericCommandManager::CommandList& result, std::unordered_set<std::string>& chosen,
            const GenericCommandManager::CommandId& command) {
    if (chosen.insert(keyOf(command)).second)
        result.push_back(command);
}

} // namespace

GenericCommandManager::CommandList GenericCommandManager::HighestCommonCommands(const std::vector<std::string>& names,
                                                                                bool mode) {
    traceStep(kChoice, " started");
    WorkList work = candidatesPerVariable(names, mode);
    CommandList result;
    takeSingleWays(work, result);
    coverGreedily(work, result);
    if (!result.empty())
        SortCommandList(result, 0, static_cast<int32_t>(result.size()) - 1);
    traceStep(kChoice, " ended");
    return result;
}

GenericCommandManager::WorkList GenericCommandManager::candidatesPerVariable(const std::vector<std::string>& names,
                                                                             bool mode) {
    WorkList work;
    std::unordered_set<std::string> entered; // names folded: the work list's keys ignore case
    std::optional<bool> hart6OrLater;
    for (const auto& name : names) {
        CommandList candidates = candidatesFor(name, mode, hart6OrLater);
        if (candidates.empty() || !entered.insert(com::foldCase(name)).second)
            continue;
        work.push_back({name, std::move(candidates)});
    }
    return work;
}

GenericCommandManager::CommandList GenericCommandManager::candidatesFor(const std::string& name, bool mode,
                                                                        std::optional<bool>& hart6OrLater) {
    auto& list = required(m_objParameterListManager);
    const bool responseVariable = IsResponseVariable(name);
    // The communication status belongs to every answer: any read of the primary variable serves it.
    const auto entries = list.CommandsForVariableName(responseVariable ? "PV" : name);
    const auto wanted = mode ? CommandArgs::fdt_write : CommandArgs::fdt_read;
    CommandList candidates;
    for (const auto& entry : *entries) {
        const int16_t number = required(entry).commandNumber();
        if (!responseVariable) {
            // Below revision 6 the commands of HART 6 are never chosen.
            if (!hart6OrLater)
                hart6OrLater = list.IsHART6OrLater();
            if (!*hart6OrLater && ParameterListManager::IsHART6Command(number))
                continue;
        }
        const auto command = GetCommand(number, entry->commandExtension());
        if (!command || (!responseVariable && !responseCarries(*command, name)))
            continue;
        if (entry->commandType() == wanted)
            candidates.push_back({number, entry->commandExtension()});
    }
    return candidates;
}

void GenericCommandManager::takeSingleWays(WorkList& work, CommandList& result) {
    std::unordered_set<std::string> chosen;
    std::erase_if(work, [&](const WorkEntry& entry) {
        if (entry.candidates.size() != 1)
            return false;
        append(result, chosen, entry.candidates.front());
        return true;
    });
}

void GenericCommandManager::coverGreedily(WorkList& work, CommandList& result) {
    std::unordered_set<std::string> chosen;
    for (const auto& command : result)
        chosen.insert(keyOf(command));
    while (true) {
        std::erase_if(work, [&](const WorkEntry& entry) { return hasChosenCandidate(entry.candidates, chosen); });
        if (work.empty())
            return;
        // How many candidate lists name each command, in order of first appearance.
        std::vector<std::pair<CommandId, int>> counts;
        std::unordered_map<std::string, size_t> position;
        for (const auto& entry : work) {
            for (const auto& candidate : entry.candidates) {
                const auto [found, added] = position.try_emplace(keyOf(candidate), counts.size());
                if (added)
                    counts.emplace_back(candidate, 0);
                ++counts[found->second].second;
            }
        }
        const auto* best = &counts.front();
        for (const auto& record : counts) {
            if (record.second > best->second ||
                (record.second == best->second && record.first.number < best->first.number))
                best = &record;
        }
        append(result, chosen, best->first);
    }
}

GenericCommandManager::CommandList GenericCommandManager::PreWriteCommandsFor(
    const CommandList& writeCommands, const std::shared_ptr<ZEBPDParameterAccess::CXML_Access>& accessDocument) {
    CommandList result;
    com::resumeNext([&] {
        std::unordered_set<std::string> carried;
        for (const auto& parameter : *required(accessDocument).Parameter()) {
            if (const auto variable = required(parameter).DtmVariable())
                carried.insert(variable->name());
        }
        std::vector<std::string> names;
        for (const auto& command : writeCommands) {
            const auto carriedByCommand =
                required(m_objParameterListManager).VariableNamesForCommand(command.number, command.extension);
            for (const auto& name : *carriedByCommand) {
                if (!carried.contains(name))
                    names.push_back(name);
            }
        }
        result = HighestCommonCommands(names, false);
    });
    return result;
}

void GenericCommandManager::SortCommandList(CommandList& list, int32_t low, int32_t high) {
    if (low < 0 || high < low || static_cast<size_t>(high) >= list.size())
        return;
    const int16_t pivot = list[static_cast<size_t>((low + high) / 2)].number;
    int32_t i = low;
    int32_t j = high;
    auto numberAt = [&](int32_t index) { return list[static_cast<size_t>(index)].number; };
    while (i <= j) {
        while (numberAt(i) < pivot && i < high)
            ++i;
        while (pivot < numberAt(j) && j > low)
            --j;
        if (i <= j) {
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    if (low < j)
        SortCommandList(list, low, j);
    if (i < high)
        SortCommandList(list, i, high);
}

} // namespace PandevDtm
