// The one rule of every write: only values read from the device or entered go to it.
#include "core/hart/CommandSequencer.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "com/Strings.h"
#include "fdt/VariableList.h"

#include <algorithm>
#include <unordered_set>

namespace PandevDtm {

namespace {

constexpr const char* kNeverRead = "The value was never read from the device nor entered: there is no value to write.";
constexpr const char* kKeptAside =
    "The value was stored under other definitions of its type or size: it is kept and not written.";

bool givenHolds(const fdt::VariableList* given, const std::string& name) {
    if (!given)
        return false;
    for (const auto& variable : *given->DtmVariables())
        if (variable && variable->name() == name)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& names) { return com::Join(names, ", "); }

// Every value named once, the refusals joined by "; " and ended by the last one's point.
void appendRefusal(std::string& text, const std::string& refusal) {
    if (text.find(refusal) != std::string::npos)
        return;
    if (!text.empty()) {
        if (text.ends_with('.'))
            text.pop_back();
        text += "; ";
    }
    text += refusal;
}

// A value counts only as the current definitions describe it: one stored under other definitions
// (kept aside when the data set was opened), or under none, is no value to write.
enum class Standing { Read, Entered, NeverGiven, Kept };

Standing standingOf(const ParameterListManager& list, const GenericCommandManager& definitions,
                    const std::string& name) {
    const ValueOrigin origin = list.OriginOf(name);
    if (!origin.hasValue())
        return Standing::NeverGiven;
    const auto shape = definitions.DefinedShape(name);
    if (!shape || !origin.fits(*shape))
        return Standing::Kept;
    return origin.kind == ValueOrigin::Entered ? Standing::Entered : Standing::Read;
}

// "A was ...", "A, B were ...".
std::string namesThat(const std::vector<std::string>& names, const char* what) {
    return joined(names) + (names.size() == 1 ? " was " : " were ") + what;
}

} // namespace

CommandSequencer::WriteCheck CommandSequencer::checkWrite(const GenericCommandManager::CommandId& command,
                                                           const fdt::VariableList* given) {
    WriteCheck check;
    const auto definition = required(m_commandManager).GetCommand(command.number, command.extension);
    std::vector<std::string> neverGiven;
    std::vector<std::string> kept;
    bool anyEntered = false;
    if (definition && definition->Request()) {
        for (const auto& field : *definition->Request()->ParameterName()) {
            const std::string& name = required(field).name();
            // Constants and the command's own number are the packer's, never a value of the data set.
            if (IsConstantName(name) || GenericCommandManager::IsCommandNumberField(name) ||
                (name == "EXTENDED_CMD_NUM" && command.number > 255) ||
                std::find(check.carried.begin(), check.carried.end(), name) != check.carried.end())
                continue;
            check.carried.push_back(name);
            const Standing standing =
                givenHolds(given, name) ? Standing::Entered
                                        : standingOf(required(m_parameterList), required(m_commandManager), name);
            // A value the user entered that the definitions here cannot carry is an entered value
            // not written, whatever shape it was kept in.
            const bool keptEntered =
                standing == Standing::Kept && required(m_parameterList).OriginOf(name).kind == ValueOrigin::Entered;
            check.values.emplace_back(name, standing == Standing::Entered || keptEntered);
            anyEntered = anyEntered || keptEntered;
            switch (standing) {
            case Standing::Entered:
                anyEntered = true;
                check.enteredLeftOut.push_back(name);
                break;
            case Standing::NeverGiven: neverGiven.push_back(name); break;
            case Standing::Kept: kept.push_back(name); break;
            case Standing::Read: break;
            }
        }
    }
    // A command the device or its revision lacks is left out before its values are looked at.
    const bool revisionLacks = RevisionLacks(command.number);
    const bool deviceLacks = m_leftOut && m_leftOut->Exists(std::to_string(command.number));
    if (revisionLacks || deviceLacks) {
        check.verdict = WriteCheck::LeaveOut;
        check.leftOutBecause = revisionLacks ? "the device's HART revision lacks it" : "the device does not implement it";
        check.carried.clear();
        return check;
    }
    check.enteredLeftOut.clear();
    if (neverGiven.empty() && kept.empty())
        return check;
    if (anyEntered) {
        // Sent, the command would write a placeholder, or bytes of another type, beside what the
        // user entered.
        check.verdict = WriteCheck::Refuse;
        const std::string prefix = "command " + std::to_string(command.number) + ": ";
        for (const auto& name : neverGiven)
            check.refusals.push_back(prefix + name + ": " + kNeverRead);
        for (const auto& name : kept)
            check.refusals.push_back(prefix + name + ": " + kKeptAside);
        return check;
    }
    check.verdict = WriteCheck::LeaveOut;
    check.carried.clear();
    std::vector<std::string> reasons;
    if (!neverGiven.empty())
        reasons.push_back(namesThat(neverGiven, "neither read from the device nor entered"));
    if (!kept.empty())
        reasons.push_back(namesThat(kept, "stored under other definitions"));
    check.leftOutBecause = com::Join(reasons, "; ");
    return check;
}

GenericCommandManager::CommandList CommandSequencer::commandsToWrite(
    const GenericCommandManager::CommandList& commands, int32_t confirmationId,
    const std::function<const fdt::VariableList*(const GenericCommandManager::CommandId&)>& givenOf) {
    GenericCommandManager::CommandList sent;
    sent.reserve(commands.size());
    // Each judgement opens the write's account afresh.
    WriteAccount& account = m_accounts[confirmationId] = WriteAccount{};
    m_unwritableFailures.erase(confirmationId);
    std::vector<std::string> carried;
    std::vector<std::pair<std::string, int16_t>> enteredLeftOut;
    for (const auto& command : commands) {
        WriteCheck check = checkWrite(command, givenOf(command));
        switch (check.verdict) {
        case WriteCheck::Send:
            carried.insert(carried.end(), check.carried.begin(), check.carried.end());
            for (auto& [name, entered] : check.values)
                account.carried(command.number, std::move(name), entered);
            sent.push_back(command);
            break;
        case WriteCheck::LeaveOut:
            for (auto& [name, entered] : check.values)
                account.leftOut(command.number, std::move(name), entered, check.leftOutBecause);
            for (auto& name : check.enteredLeftOut)
                enteredLeftOut.emplace_back(std::move(name), command.number);
            m_leftOutWrites[confirmationId].push_back("command " + std::to_string(command.number) + " (" +
                                                      check.leftOutBecause + ")");
            TraceAlways("CommandSequencer --> request of command " + std::to_string(command.number) +
                        " left out: " + check.leftOutBecause);
            break;
        case WriteCheck::Refuse:
            for (const auto& refusal : check.refusals)
                noteRefusal(confirmationId, refusal);
            for (auto& [name, entered] : check.values)
                if (entered)
                    account.refused(command.number, std::move(name), com::Join(check.refusals, "; "));
            break;
        }
    }
    // What the user entered goes to the device or the write says why it cannot.
    for (const auto& [name, number] : enteredLeftOut) {
        if (std::find(carried.begin(), carried.end(), name) != carried.end())
            continue;
        const std::string refusal = "command " + std::to_string(number) + ": " + name +
                                    ": The value was entered, but the device does not take the only command "
                                    "that writes it.";
        noteRefusal(confirmationId, refusal);
        appendRefusal(m_unwritableFailures[confirmationId], refusal);
    }
    return sent;
}

GenericCommandManager::CommandList
CommandSequencer::WritableCommands(const GenericCommandManager::CommandList& commands, const fdt::VariableList& given,
                                   int32_t confirmationId) {
    auto sent = commandsToWrite(commands, confirmationId,
                                [&given](const GenericCommandManager::CommandId&) { return &given; });
    // A value that none of the commands carries at all has no road to the device either.
    std::unordered_set<std::string> carried;
    for (const auto& command : commands)
        if (const auto definition = required(m_commandManager).GetCommand(command.number, command.extension);
            definition && definition->Request())
            for (const auto& field : *definition->Request()->ParameterName())
                carried.insert(required(field).name());
    for (const auto& variable : *given.DtmVariables())
        if (variable && !carried.contains(variable->name()))
            noteRefusal(confirmationId,
                        variable->name() + ": The value was entered, but no command of the device writes it.");
    return sent;
}

void CommandSequencer::noteRefusal(int32_t confirmationId, const std::string& refusal) {
    appendRefusal(m_packFailures[confirmationId], refusal);
}

std::string CommandSequencer::TakeUnwritableRefusal(int32_t confirmationId) {
    const auto found = m_unwritableFailures.find(confirmationId);
    if (found == m_unwritableFailures.end())
        return {};
    std::string refusal = std::move(found->second);
    m_unwritableFailures.erase(found);
    return refusal;
}

WriteAccount CommandSequencer::TakeAccount(int32_t confirmationId) {
    const auto found = m_accounts.find(confirmationId);
    if (found == m_accounts.end())
        return {};
    WriteAccount account = std::move(found->second);
    m_accounts.erase(found);
    return account;
}

std::vector<std::string> CommandSequencer::TakeLeftOutWrites(int32_t confirmationId) {
    const auto found = m_leftOutWrites.find(confirmationId);
    if (found == m_leftOutWrites.end())
        return {};
    auto leftOut = std::move(found->second);
    m_leftOutWrites.erase(found);
    return leftOut;
}

} // namespace PandevDtm
