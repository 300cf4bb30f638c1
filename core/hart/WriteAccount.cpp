#include "core/hart/WriteAccount.h"

#include "core/hart/WriteMoves.h"

#include <algorithm>

namespace PandevDtm {

void WriteAccount::carried(int16_t command, std::string name, bool entered) {
    m_values.push_back({std::move(name), command, entered, Fate::Pending, {}});
}

void WriteAccount::leftOut(int16_t command, std::string name, bool entered, std::string why) {
    m_values.push_back({std::move(name), command, entered, Fate::LeftOut, std::move(why)});
}

void WriteAccount::refused(int16_t command, std::string name, std::string why) {
    m_values.push_back({std::move(name), command, true, Fate::RefusedByRule, std::move(why)});
}

void WriteAccount::entered(int16_t command, std::string_view name) {
    for (auto& value : m_values)
        if (value.command == command && value.name == name)
            value.entered = true;
}

template <class Change>
void WriteAccount::settle(int16_t command, Change change) {
    for (auto& value : m_values)
        if (value.command == command && value.fate == Fate::Pending)
            change(value);
}

void WriteAccount::taken(int16_t command) {
    settle(command, [](Value& value) { value.fate = Fate::Written; });
}

void WriteAccount::refusedByDevice(int16_t command, std::string why) {
    if (m_firstFailed == 0)
        m_firstFailed = command;
    settle(command, [&why](Value& value) {
        value.fate = Fate::RefusedByDevice;
        value.why = why;
    });
}

void WriteAccount::notImplemented(int16_t command) {
    if (m_firstFailed == 0)
        m_firstFailed = command;
    settle(command, [](Value& value) { value.fate = Fate::NotImplemented; });
}

void WriteAccount::answeredShort(int16_t command) {
    if (m_firstFailed == 0)
        m_firstFailed = command;
    settle(command, [](Value& value) { value.fate = Fate::AnsweredShort; });
}

void WriteAccount::unanswered(int16_t command) {
    if (m_firstFailed == 0)
        m_firstFailed = command;
    settle(command, [](Value& value) { value.fate = Fate::Unanswered; });
}

void WriteAccount::stopped(int16_t failedCommand) {
    m_stoppedAt = failedCommand;
    for (auto& value : m_values)
        if (value.fate == Fate::Pending) {
            value.fate = Fate::NotSent;
            value.why = std::to_string(failedCommand);
        }
}

void WriteAccount::refusedBeforeSending(int16_t command, std::string why) {
    settle(command, [&why](Value& value) {
        value.fate = Fate::RefusedByRule;
        value.why = why;
    });
}

void WriteAccount::answered(int16_t command, bool mayHaveTaken, const std::vector<std::string>& carried) {
    std::erase_if(m_owed, [&carried](const Owed& owed) {
        return std::find(carried.begin(), carried.end(), owed.name) != carried.end();
    });
    if (!mayHaveTaken)
        return;
    // A command written with what the device held (the data set's value as read) moves nothing.
    const bool changed = std::any_of(m_values.begin(), m_values.end(), [command](const Value& value) {
        return value.command == command && value.entered;
    });
    if (WriteMoves::movesOnlyWhenChanged(command) && !changed)
        return;
    for (const auto& moved : WriteMoves::of(command)) {
        const bool broughtBack = std::find(carried.begin(), carried.end(), moved.name) != carried.end();
        const bool owedAlready = std::any_of(m_owed.begin(), m_owed.end(), [&moved](const Owed& owed) { return owed.name == moved.name; });
        if (!broughtBack && !owedAlready)
            m_owed.push_back({std::string(moved.name), moved.readBy, command});
    }
}

bool WriteAccount::owesRead(int16_t read) const {
    return std::any_of(m_owed.begin(), m_owed.end(), [read](const Owed& owed) { return owed.readBy == read; });
}

std::string WriteAccount::owedText() const {
    std::string text;
    for (const auto& owed : m_owed)
        text += (text.empty() ? "" : ", ") + owed.name + " (command " + std::to_string(owed.readBy) + ")";
    return text;
}

std::string WriteAccount::failureOf(int16_t command) const {
    for (const auto& value : m_values)
        if (value.command == command && value.fate != Fate::Written && value.fate != Fate::NotSent)
            return reasonOf(value);
    return {};
}

bool WriteAccount::sentAny() const {
    return std::any_of(m_values.begin(), m_values.end(), [](const Value& value) {
        return value.fate != Fate::LeftOut && value.fate != Fate::RefusedByRule && value.fate != Fate::NotSent;
    });
}

bool WriteAccount::reachedDevice() const {
    return std::any_of(m_values.begin(), m_values.end(), [](const Value& value) {
        return value.fate == Fate::Written || value.fate == Fate::RefusedByDevice || value.fate == Fate::NotImplemented ||
               value.fate == Fate::AnsweredShort || value.fate == Fate::Unanswered;
    });
}

bool WriteAccount::writtenElsewhere(const Value& value) const {
    return std::any_of(m_values.begin(), m_values.end(), [&value](const Value& other) {
        return other.fate == Fate::Written && other.name == value.name;
    });
}

bool WriteAccount::unwritten(const Value& value) const {
    return value.entered && value.fate != Fate::Written && !writtenElsewhere(value);
}

bool WriteAccount::succeeded() const {
    return std::none_of(m_values.begin(), m_values.end(), [this](const Value& value) { return unwritten(value); });
}

std::vector<std::string> WriteAccount::written() const {
    std::vector<std::string> names;
    for (const auto& value : m_values)
        if (value.entered && value.fate == Fate::Written)
            names.push_back(value.name);
    return names;
}

std::string WriteAccount::reasonOf(const Value& value) {
    const std::string command = std::to_string(value.command);
    switch (value.fate) {
    case Fate::Pending: return "command " + command + " was not answered yet";
    case Fate::Written: return "written";
    case Fate::LeftOut: return "command " + command + " was left out: " + value.why;
    case Fate::RefusedByRule: return value.why;
    case Fate::RefusedByDevice: return "the device refused command " + command + ": " + value.why;
    case Fate::NotImplemented: return "the device does not implement command " + command;
    case Fate::Unanswered: return "the device did not answer command " + command;
    case Fate::AnsweredShort: return "the device's answer to command " + command + " was cut short";
    case Fate::NotSent: return "command " + command + " was not sent after command " + value.why + " failed";
    }
    return {};
}

template <class Which>
std::string WriteAccount::namesNotWritten(Which which) const {
    std::string text;
    for (const auto& value : m_values) {
        if (!unwritten(value) || !which(value))
            continue;
        if (!text.empty())
            text += "; ";
        text += value.name + " (" + reasonOf(value) + ")";
    }
    return text;
}

std::string WriteAccount::notWrittenText() const {
    return namesNotWritten([](const Value& value) { return value.fate != Fate::AnsweredShort; });
}

std::string WriteAccount::fateUnknownText() const {
    return namesNotWritten([](const Value& value) { return value.fate == Fate::AnsweredShort; });
}

std::string WriteAccount::leftOutText() const {
    std::string text;
    for (const auto& value : m_values) {
        if (!value.entered || value.fate != Fate::LeftOut)
            continue;
        const bool carried = std::any_of(m_values.begin(), m_values.end(), [&value](const Value& other) {
            return other.name == value.name && (other.fate == Fate::Pending || other.fate == Fate::Written);
        });
        if (carried)
            continue;
        text += (text.empty() ? std::string(kNotWrittenHeading) : std::string("; ")) + value.name + " (" +
                reasonOf(value) + ")";
    }
    return text.empty() ? text : text + ".";
}

template <class Which>
std::string WriteAccount::headedNames(Which which) const {
    const std::string notWritten =
        namesNotWritten([&which](const Value& value) { return which(value) && value.fate != Fate::AnsweredShort; });
    const std::string unknown =
        namesNotWritten([&which](const Value& value) { return which(value) && value.fate == Fate::AnsweredShort; });
    std::string text;
    if (!notWritten.empty())
        text = std::string(kNotWrittenHeading) + notWritten + ".";
    if (!unknown.empty())
        text += (text.empty() ? "" : " ") + std::string(kFateUnknownHeading) + unknown + ".";
    return text;
}

std::string WriteAccount::unwrittenText() const {
    return headedNames([](const Value&) { return true; });
}

std::string WriteAccount::answeredUnwrittenText() const {
    return headedNames([](const Value& value) {
        return value.fate != Fate::Pending && value.fate != Fate::LeftOut && value.fate != Fate::RefusedByRule;
    });
}

bool WriteAccount::IsUnwrittenText(std::string_view text) {
    return text.starts_with(kNotWrittenHeading) || text.starts_with(kFateUnknownHeading);
}

std::string WriteAccount::endHeadline(std::string_view notWrittenHeadline) const {
    const bool someWritten = !written().empty();
    const bool knownNotWritten = std::any_of(m_values.begin(), m_values.end(), [this](const Value& value) {
        return unwritten(value) && value.fate != Fate::AnsweredShort;
    });
    if (knownNotWritten)
        return std::string(someWritten ? kWrittenInPartText : notWrittenHeadline);
    return std::string(someWritten ? kWholeUnknownText : kOutcomeUnknownText);
}

} // namespace PandevDtm
