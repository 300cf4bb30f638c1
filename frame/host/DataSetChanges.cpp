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

bool DataSetChanges::isDocument(std::string_view parameters) { return linesOf(parameters).has_value(); }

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

// Whether the record `mine` holds every entry `theirs` changed since `before`; the entries of
// values the device gave are nobody's change, and so are those of values the stored data set does
// not hold (a process value, a status): a DTM that opens the file drops them.
bool recordHoldsChanges(std::string_view before, std::string_view theirs, std::string_view mine,
                        const std::function<bool(std::string_view)>& given) {
    const auto was = recordEntries(before);
    const auto other = recordEntries(theirs);
    const auto own = recordEntries(mine);
    for (const auto& [name, entry] : other) {
        if (given(name))
            continue;
        const auto earlier = was.find(name);
        if (earlier != was.end() && earlier->second == entry)
            continue;
        const auto held = own.find(name);
        if (held == own.end() || held->second != entry)
            return false;
    }
    for (const auto& [name, entry] : was)
        if (!given(name) && !other.contains(name) && own.contains(name))
            return false;
    return true;
}

using Lines = std::unordered_map<std::string_view, std::string_view>;

Lines byName(const std::vector<std::string>& lines) {
    Lines held;
    for (const std::string& line : lines)
        held.emplace(nameOf(line), line);
    return held;
}

// Whether the lines `own` hold every line `other` changed since `earlier`. What the device gave
// is nobody's change: the device gives it again at the next read.
bool holdsChangesOf(const std::vector<std::string>& earlier, const std::vector<std::string>& other,
                    const std::vector<std::string>& own, const DataSetChanges::DeviceGiven& deviceGiven) {
    const Lines held = byName(own);
    const Lines was = byName(earlier);
    const auto given = [&](std::string_view name) { return deviceGiven.contains(name); };
    // A value that stayed as it was keeps nothing in its record's entry: whether it was read or
    // entered again, it is the value the file holds.
    const Lines changedTo = byName(other);
    const auto originOnly = [&](std::string_view name) {
        if (given(name))
            return true;
        const auto before = was.find(name);
        const auto after = changedTo.find(name);
        // The entry of a value neither data set holds is of no value stored.
        if (before == was.end() && after == changedTo.end())
            return true;
        return before != was.end() && after != changedTo.end() && before->second == after->second;
    };
    std::unordered_set<std::string_view> inOther;
    for (const std::string& line : other) {
        const std::string_view name = nameOf(line);
        inOther.insert(name);
        if (given(name))
            continue;
        const auto previous = was.find(name);
        const std::string_view previousLine = previous != was.end() ? previous->second : std::string_view{};
        if (previousLine == line)
            continue;
        const auto mineNow = held.find(name);
        if (mineNow == held.end())
            return false;
        const bool holds = name == kRecordName ? recordHoldsChanges(previousLine, line, mineNow->second, originOnly)
                                               : mineNow->second == line;
        if (!holds)
            return false;
    }
    // A value the other program removed that this one still holds would come back.
    for (const std::string& line : earlier)
        if (!given(nameOf(line)) && !inOther.contains(nameOf(line)) && held.contains(nameOf(line)))
            return false;
    return true;
}

} // namespace

std::string DataSetChanges::textBeyond(std::string_view before, std::string_view after, std::string_view kept,
                                       const DeviceGiven& deviceGiven) {
    const auto later = linesOf(after);
    const auto earlier = linesOf(before);
    if (!later || (!before.empty() && !earlier))
        return {};
    const Lines was = earlier ? byName(*earlier) : Lines{};
    const auto held = linesOf(kept);
    const Lines keptLines = held ? byName(*held) : Lines{};
    std::string joined;
    for (const std::string& line : *later) {
        const std::string_view name = nameOf(line);
        // The device's values and the record of origins are nobody's work.
        if (name == kRecordName || deviceGiven.contains(name))
            continue;
        const auto previous = was.find(name);
        if (previous != was.end() && previous->second == line)
            continue;
        // A change is told by its line, shortened when long: the kept line is compared whole.
        const auto found = keptLines.find(name);
        if (found != keptLines.end() && found->second == line)
            continue;
        joined += (joined.empty() ? "" : ", ") + shortened(line);
    }
    return joined;
}

std::string DataSetChanges::workText(std::string_view before, std::string_view after, std::string_view kept,
                                     const DeviceGiven& work) {
    if (work.empty())
        return {};
    const auto later = linesOf(after);
    const auto earlier = linesOf(before);
    if (!later || (!before.empty() && !earlier))
        return {};
    const Lines was = earlier ? byName(*earlier) : Lines{};
    const auto held = linesOf(kept);
    const Lines keptLines = held ? byName(*held) : Lines{};
    std::string joined;
    for (const std::string& line : *later) {
        const std::string_view name = nameOf(line);
        if (!work.contains(name))
            continue;
        const auto previous = was.find(name);
        if (previous != was.end() && previous->second == line)
            continue;
        const auto found = keptLines.find(name);
        if (found != keptLines.end() && found->second == line)
            continue;
        joined += (joined.empty() ? "" : ", ") + shortened(line);
    }
    return joined;
}

bool DataSetChanges::holdsChanges(std::string_view before, std::string_view theirs, std::string_view mine,
                                  const DeviceGiven& deviceGiven) {
    const auto earlier = linesOf(before);
    const auto other = linesOf(theirs);
    const auto own = linesOf(mine);
    return earlier && other && own && holdsChangesOf(*earlier, *other, *own, deviceGiven);
}

bool DataSetChanges::holdsWork(std::string_view before, std::string_view after, const DeviceGiven& deviceGiven) {
    if (before == after)
        return false;
    const auto earlier = linesOf(before);
    const auto later = linesOf(after);
    // The data set as read holds every change this one made: nothing but the device's values.
    return !earlier || !later || !holdsChangesOf(*earlier, *later, *earlier, deviceGiven);
}

std::string DataSetChanges::text(std::string_view before, std::string_view after) {
    std::string joined;
    for (const std::string& change : changed(before, after))
        joined += (joined.empty() ? "" : ", ") + change;
    return joined;
}

} // namespace frame
