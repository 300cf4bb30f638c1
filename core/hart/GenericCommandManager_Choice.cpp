// The choice of commands that read or write a set of variables.
#include "core/hart/GenericCommandManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/hart/detail/CommandKey.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "ZEBPDParameterAccess/CXML_Access.h"
#include "com/Conversions.h"
#include "com/Strings.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace PandevDtm {

namespace {

constexpr std::string_view kChoice = "HighestCommonCommands";

// Two ids count as the same command when their keys match. The chosen sets and the cover's index
// both compare commands through this key.
std::string keyOf(const GenericCommandManager::CommandId& command) {
    return detail::commandKey(command.number, command.extension);
}

// Whether the command's response carries the variable (exact comparison).
bool responseCarries(PandevCommand::CXML_HARTCommand& command, std::string_view name) {
    const auto response = command.Response();
    // A command without a response cannot serve the variable, so candidatesFor passes over it.
    if (!response)
        return false;
    for (const auto& field : *response->ParameterName()) {
        if (field && field->name() == name)
            return true;
    }
    return false;
}

// One chosen candidate is enough: the variable is then served and needs no command of its own.
bool hasChosenCandidate(const std::vector<GenericCommandManager::CommandId>& candidates,
                        const std::unordered_set<std::string>& chosen) {
    for (const auto& candidate : candidates) {
        if (chosen.contains(keyOf(candidate)))
            return true;
    }
    return false;
}

// The insert into chosen guards the list, so chosen must already hold the key of everything in
// result or a command could be listed twice.
void append(GenericCommandManager::CommandList& result, std::unordered_set<std::string>& chosen,
            const GenericCommandManager::CommandId& command) {
    if (chosen.insert(keyOf(command)).second)
        result.push_back(command);
}

// The state of the greedy cover: every candidate command with the remaining variables (work
// entries) that name it, ordered by how many name it, its number and where it is named first.
class GreedyCover {
public:
    // Entries are known by their index in work. With the candidates {3, 9}, {9, 48} and {48, 50},
    // commands 9 and 48 both count 2. The lower number 9 is taken first and serves the first two
    // entries, which brings 3 to 0 and 48 to 1. Then 48 beats 50 on the tie, and the cover is 9,
    // 48.
    template <class WorkList>
    GreedyCover(const WorkList& work, const std::unordered_set<std::string>& chosen)
        : m_alive(work.size(), true), m_entryCandidates(work.size()) {
        std::unordered_map<std::string, size_t> indexOf;
        for (size_t entry = 0; entry < work.size(); ++entry) {
            const auto& candidates = work[entry].candidates;
            // An entry that a chosen command already serves adds no mentions, so it cannot raise
            // the count of its other candidates.
            if (hasChosenCandidate(candidates, chosen)) {
                m_alive[entry] = false;
                continue;
            }
            for (size_t position = 0; position < candidates.size(); ++position) {
                // The size passed here is the slot that the push_back below fills, so a new key
                // maps to its own candidate and a known key keeps its earlier index.
                const auto [found, added] = indexOf.try_emplace(keyOf(candidates[position]), m_candidates.size());
                if (added)
                    m_candidates.push_back({candidates[position], {}, 0, 0});
                auto& candidate = m_candidates[found->second];
                // Entries are visited in ascending order, which keeps the mentions in work order
                // and makes mention 0 the right start for next.
                candidate.mentions.push_back({entry, position});
                ++candidate.count;
                m_entryCandidates[entry].push_back(found->second);
            }
        }
        // Ranks go in only once all counts are final: the set orders by them and would not notice
        // a count changing underneath.
        for (size_t index = 0; index < m_candidates.size(); ++index)
            m_order.insert(rank(index));
    }

    // The next command to take, or nothing when every variable is served.
    const GenericCommandManager::CommandId* take() {
        // The order runs empty when no candidate is named by a remaining entry. The returned
        // pointer leads into m_candidates, which grows only in the constructor, so it stays valid
        // as long as the cover lives.
        if (m_order.empty())
            return nullptr;
        // The first rank is the best one, and its last element is the candidate's index.
        const size_t best = std::get<4>(*m_order.begin());
        // Some of these entries may have been served in an earlier round. Dropping the rest brings
        // the count of the taken command to 0, so its rank is not put back and it cannot be taken
        // again.
        for (const auto& mention : m_candidates[best].mentions) {
            if (m_alive[mention.entry])
                drop(mention.entry);
        }
        return &m_candidates[best].id;
    }

private:
    struct Mention {
        size_t entry;
        size_t position;
    };
    struct Candidate {
        GenericCommandManager::CommandId id;
        std::vector<Mention> mentions; // in work order
        size_t next;                   // the first mention by a remaining entry
        long count;                    // mentions by remaining entries
    };
    using Rank = std::tuple<long, int16_t, size_t, size_t, size_t>;

    // The count is negated so that the set's smallest rank has the most mentions: {-3, 48, 2, 1,
    // 5} comes before {-2, 1, 0, 0, 0} despite the higher command number. The index at the end
    // keeps ranks distinct. Needs a mention at next.
    Rank rank(size_t index) const {
        const auto& candidate = m_candidates[index];
        const auto& first = candidate.mentions[candidate.next];
        return {-candidate.count, candidate.id.number, first.entry, first.position, index};
    }

    // Marks the entry as served and re-ranks the commands that name it. The mark comes first
    // because the search for the next mention below relies on it.
    void drop(size_t entry) {
        m_alive[entry] = false;
        for (const size_t index : m_entryCandidates[entry]) {
            auto& candidate = m_candidates[index];
            if (candidate.count == 0)
                continue;
            // The old rank has to be erased before count or next changes. Computed afterwards it
            // would differ from the stored one, and the stale rank would stay in the order.
            m_order.erase(rank(index));
            --candidate.count;
            // Served entries never come back, so next only moves forward.
            while (candidate.next < candidate.mentions.size() && !m_alive[candidate.mentions[candidate.next].entry])
                ++candidate.next;
            if (candidate.count > 0)
                m_order.insert(rank(index));
        }
    }

    // Indexed like the work list; false once a chosen command serves the entry.
    std::vector<bool> m_alive;
    // For each entry, the indices into m_candidates of the commands that name it, so that drop
    // touches only those.
    std::vector<std::vector<size_t>> m_entryCandidates;
    std::vector<Candidate> m_candidates;
    // Holds the current rank of the candidates that remaining entries still name.
    std::set<Rank> m_order;
};

} // namespace

// Gives commands that together serve the names, sorted by number; mode true looks for write
// commands, false for read commands. A name without any candidate is left out silently, so the
// result may not serve every name.
GenericCommandManager::CommandList GenericCommandManager::HighestCommonCommands(const std::vector<std::string>& names,
                                                                                bool mode, bool everyRevision) {
    traceStep(kChoice, " started");
    WorkList work = candidatesPerVariable(names, mode, everyRevision);
    CommandList result;
    // Commands without an alternative come first, since they are needed anyway. If A can only use
    // command 1 and B can use 1 or 3, taking 1 for A also serves B, and the cover adds nothing.
    takeSingleWays(work, result);
    coverGreedily(work, result);
    if (!result.empty())
        SortCommandList(result, 0, static_cast<int32_t>(result.size()) - 1);
    traceStep(kChoice, " ended");
    return result;
}

// Variables that have a write command only when the revision is disregarded get a second choice of
// their own, whose commands are added to those of the first.
GenericCommandManager::CommandList GenericCommandManager::WriteCommandsFor(const std::vector<std::string>& names) {
    auto commands = HighestCommonCommands(names, true);
    std::vector<std::string> later;
    // Starts empty so that candidatesFor asks for the device's revision when first needed and
    // keeps the answer here for the next names. The preset true below skips that question and lets
    // the HART 6 commands through.
    std::optional<bool> deviceRevision;
    std::optional<bool> everyRevision = true;
    for (const auto& name : names)
        if (candidatesFor(name, true, deviceRevision).empty() && !candidatesFor(name, true, everyRevision).empty())
            later.push_back(name);
    if (later.empty())
        return commands;
    for (const auto& command : HighestCommonCommands(later, true, true))
        if (std::none_of(commands.begin(), commands.end(), [&](const auto& chosen) {
                return chosen.number == command.number && com::Val(chosen.extension) == com::Val(command.extension);
            }))
            commands.push_back(command);
    // The added commands stand behind the sorted ones, so the whole list is sorted again.
    SortCommandList(commands, 0, static_cast<int32_t>(commands.size()) - 1);
    return commands;
}

GenericCommandManager::WorkList GenericCommandManager::candidatesPerVariable(const std::vector<std::string>& names,
                                                                             bool mode, bool everyRevision) {
    WorkList work;
    std::unordered_set<std::string> entered; // names folded: the work list's keys ignore case
    // Shared by all names of this call, so the revision is asked for at most once.
    std::optional<bool> hart6OrLater;
    if (everyRevision)
        hart6OrLater = true;
    for (const auto& name : names) {
        CommandList candidates = candidatesFor(name, mode, hart6OrLater);
        // A name is entered only if it has candidates. The first such spelling wins, and a
        // spelling that found nothing does not block a later one that does.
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
        // The cheap test first: most entries are of the other direction.
        if (required(entry).commandType() != wanted)
            continue;
        const int16_t number = entry->commandNumber();
        // For a response variable the entries are those of PV, so neither the revision nor the
        // presence of the name in the response is tested.
        if (!responseVariable) {
            // Below revision 6 the commands of HART 6 are never chosen.
            if (!hart6OrLater)
                hart6OrLater = list.IsHART6OrLater();
            if (!*hart6OrLater && ParameterListManager::IsHART6Command(number))
                continue;
        }
        // This holds for writing too: a write command whose response does not carry the variable
        // is no candidate.
        const auto command = GetCommand(number, entry->commandExtension());
        if (!command || (!responseVariable && !responseCarries(*command, name)))
            continue;
        candidates.push_back({number, entry->commandExtension()});
    }
    return candidates;
}

// Moves the variables with exactly one candidate out of work. The local set starts empty, which
// fits only an empty result, as HighestCommonCommands passes it.
void GenericCommandManager::takeSingleWays(WorkList& work, CommandList& result) {
    std::unordered_set<std::string> chosen;
    std::erase_if(work, [&](const WorkEntry& entry) {
        if (entry.candidates.size() != 1)
            return false;
        append(result, chosen, entry.candidates.front());
        return true;
    });
}

// Each round takes the command that the most remaining variables can be served by (the lower
// number on a tie, then the one named first) and drops the variables it serves. Counts and
// first mentions are kept up to date as variables drop, so a round costs what it changes
// rather than a pass over every remaining candidate list.
void GenericCommandManager::coverGreedily(WorkList& work, CommandList& result) {
    // Seeded with the commands already in result, so that the cover treats their variables as
    // served and append does not repeat them.
    std::unordered_set<std::string> chosen;
    for (const auto& command : result)
        chosen.insert(keyOf(command));
    GreedyCover cover(work, chosen);
    while (const auto* best = cover.take())
        append(result, chosen, *best);
    work.clear();
}

// Chooses the read commands for variables that the write commands carry but the access document
// does not supply.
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
                // The same name may be added for several commands; candidatesPerVariable reduces
                // it to one entry.
                if (!carried.contains(name))
                    names.push_back(name);
            }
        }
        // Assigned only as the last step, so an error raised earlier leaves the list empty rather
        // than half filled.
        result = HighestCommonCommands(names, false);
    });
    return result;
}

// Quicksort by command number over the inclusive range low to high; a range outside the list is
// left untouched. Commands of equal number may change places, as the extension is not compared.
void GenericCommandManager::SortCommandList(CommandList& list, int32_t low, int32_t high) {
    if (low < 0 || high < low || static_cast<size_t>(high) >= list.size())
        return;
    // Copied by value, because the swaps may move the element it came from.
    const int16_t pivot = list[static_cast<size_t>((low + high) / 2)].number;
    int32_t i = low;
    int32_t j = high;
    auto numberAt = [&](int32_t index) { return list[static_cast<size_t>(index)].number; };
    while (i <= j) {
        while (numberAt(i) < pivot && i < high)
            ++i;
        while (pivot < numberAt(j) && j > low)
            --j;
        // Equal numbers are swapped as well, so both indices always advance and the loop ends.
        if (i <= j) {
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
            ++i;
            --j;
        }
    }
    // Here j is below i, and the two parts are sorted separately. For 48, 1, 9 the pivot is 1: the
    // first pass gives 1, 48, 9 with i = 1 and j = 0, so only the right part remains and becomes
    // 9, 48.
    if (low < j)
        SortCommandList(list, low, j);
    if (i < high)
        SortCommandList(list, i, high);
}

} // namespace PandevDtm
