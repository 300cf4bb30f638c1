#include "frame/host/DataSetChanges.h"

#include "frame/host/DtmReport.h"

#include <optional>
#include <sstream>
#include <unordered_map>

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

std::string DataSetChanges::text(std::string_view before, std::string_view after) {
    std::string joined;
    for (const std::string& change : changed(before, after))
        joined += (joined.empty() ? "" : ", ") + change;
    return joined;
}

} // namespace frame
