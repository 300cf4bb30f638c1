#include "frame/host/DataSetChanges.h"

#include "frame/host/DtmReport.h"

#include <optional>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace frame {

namespace {

// The report's lines of the document, "NAME = value" without their indent; nothing when the text
// is no parameter document.
std::optional<std::vector<std::string>> linesOf(std::string_view parameters) {
    std::ostringstream report;
    if (parameters.empty() || !DtmReport::printDataSet(report, parameters, {}))
        return std::nullopt;
    std::vector<std::string> lines;
    std::istringstream in(report.str());
    for (std::string line; std::getline(in, line);)
        if (const auto start = line.find_first_not_of(' '); start != std::string::npos)
            lines.push_back(line.substr(start));
    return lines;
}

std::string_view nameOf(std::string_view line) { return line.substr(0, line.find(" = ")); }

// A value longer than this is named by its start: the change is told, not the whole text.
constexpr std::size_t kLongestValue = 64;

std::string shortened(const std::string& line) {
    const std::size_t valueStart = nameOf(line).size() + 3;
    if (line.size() <= valueStart + kLongestValue)
        return line;
    return line.substr(0, valueStart + kLongestValue) + "...";
}

} // namespace

std::vector<std::string> DataSetChanges::changed(std::string_view before, std::string_view after) {
    const auto earlier = linesOf(before);
    const auto later = linesOf(after);
    if (!earlier || !later)
        return {};
    std::unordered_map<std::string_view, std::string_view> held;
    for (const std::string& line : *earlier)
        held.emplace(nameOf(line), line);
    std::vector<std::string> changes;
    for (const std::string& line : *later) {
        const auto it = held.find(nameOf(line));
        if (it == held.end() || it->second != line)
            changes.push_back(shortened(line));
    }
    return changes;
}

std::string DataSetChanges::textBeyond(std::string_view before, std::string_view after, std::string_view kept) {
    const auto held = linesOf(kept);
    std::unordered_map<std::string_view, std::string_view> keptLines;
    if (held)
        for (const std::string& line : *held)
            keptLines.emplace(nameOf(line), line);
    const auto later = linesOf(after);
    std::string joined;
    for (const std::string& change : changed(before, after)) {
        // A change is told by its line, shortened when long: the kept line is compared whole.
        bool isKept = false;
        if (later)
            for (const std::string& line : *later)
                if (nameOf(line) == nameOf(change)) {
                    const auto found = keptLines.find(nameOf(line));
                    isKept = found != keptLines.end() && found->second == line;
                    break;
                }
        if (!isKept)
            joined += (joined.empty() ? "" : ", ") + change;
    }
    return joined;
}

namespace {

// The record of where the values came from is one variable of entries "kind|type|size|NAME", one
// for each value with an origin: another program's change of one value changes its own entry only.
constexpr std::string_view kRecordName = "ZEB_VALUE_ORIGINS";

// The entries of the record's line by the name each is of.
std::unordered_map<std::string_view, std::string_view> recordEntries(std::string_view line) {
    std::unordered_map<std::string_view, std::string_view> entries;
    std::string_view value = line.substr(std::min(line.size(), nameOf(line).size() + 3));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    while (!value.empty()) {
        const auto end = value.find(';');
        const std::string_view entry = value.substr(0, end);
        value = end == std::string_view::npos ? std::string_view{} : value.substr(end + 1);
        if (const auto bar = entry.rfind('|'); bar != std::string_view::npos)
            entries.emplace(entry.substr(bar + 1), entry);
    }
    return entries;
}

// Whether the record `mine` holds every entry `theirs` changed since `before`.
bool recordHoldsChanges(std::string_view before, std::string_view theirs, std::string_view mine) {
    const auto was = recordEntries(before);
    const auto other = recordEntries(theirs);
    const auto own = recordEntries(mine);
    for (const auto& [name, entry] : other) {
        const auto earlier = was.find(name);
        if (earlier != was.end() && earlier->second == entry)
            continue;
        const auto held = own.find(name);
        if (held == own.end() || held->second != entry)
            return false;
    }
    for (const auto& [name, entry] : was)
        if (!other.contains(name) && own.contains(name))
            return false;
    return true;
}

} // namespace

bool DataSetChanges::holdsChanges(std::string_view before, std::string_view theirs, std::string_view mine) {
    const auto earlier = linesOf(before);
    const auto other = linesOf(theirs);
    const auto own = linesOf(mine);
    if (!earlier || !other || !own)
        return false;
    std::unordered_map<std::string_view, std::string_view> held;
    for (const std::string& line : *own)
        held.emplace(nameOf(line), line);
    std::unordered_map<std::string_view, std::string_view> was;
    for (const std::string& line : *earlier)
        was.emplace(nameOf(line), line);
    std::unordered_set<std::string_view> inOther;
    for (const std::string& line : *other) {
        inOther.insert(nameOf(line));
        const auto previous = was.find(nameOf(line));
        const std::string_view previousLine = previous != was.end() ? previous->second : std::string_view{};
        if (previousLine == line)
            continue;
        const auto mineNow = held.find(nameOf(line));
        if (mineNow == held.end())
            return false;
        const bool holds = nameOf(line) == kRecordName ? recordHoldsChanges(previousLine, line, mineNow->second)
                                                       : mineNow->second == line;
        if (!holds)
            return false;
    }
    // A value the other program removed that this one still holds would come back.
    for (const std::string& line : *earlier)
        if (!inOther.contains(nameOf(line)) && held.contains(nameOf(line)))
            return false;
    return true;
}

std::string DataSetChanges::text(std::string_view before, std::string_view after) {
    std::string joined;
    for (const std::string& change : changed(before, after))
        joined += (joined.empty() ? "" : ", ") + change;
    return joined;
}

} // namespace frame
