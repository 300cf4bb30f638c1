/*
 * Keeps one table per thread from class name to live count and writes a debugger line at each
 * change. The free functions and the InstanceCount member go through the same table, so both kinds
 * of counting add up under one name. Since the tables are not shared between threads, no lock is
 * needed.
 */
#include "core/dtm/InstanceCount.h"

#include "os/Debugger.h"

#include <unordered_map>

namespace PandevDtm {

namespace {

// The transparent hash, together with std::equal_to<>, lets find take a string_view without
// building a std::string.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

using CountTable = std::unordered_map<std::string, long, NameHash, std::equal_to<>>;

CountTable& counts() {
    thread_local CountTable table;
    return table;
}

// Inserts a missing name with count 0. References to elements of an unordered_map survive
// rehashing, which lets InstanceCount keep a pointer to the key.
CountTable::value_type& entry(std::string_view className) {
    auto& table = counts();
    auto it = table.find(className);
    if (it == table.end()) {
        it = table.emplace(std::string(className), 0).first;
    }
    return *it;
}

long report(CountTable::value_type& slot, long delta, std::string_view state) {
    slot.second += delta;
    std::string line = "PD MemoryCount ";
    line += slot.first;
    line += state;
    line += std::to_string(slot.second);
    os::Debugger::output(line);
    return slot.second;
}

} // namespace

long MemoryCountInitialized(std::string_view className) { return report(entry(className), 1, " Initialized : "); }

long MemoryCountTerminated(std::string_view className) { return report(entry(className), -1, " Terminated : "); }

// Looks up without inserting, so asking for an unknown name leaves the table as it was.
long MemoryCount(std::string_view className) {
    auto& table = counts();
    const auto it = table.find(className);
    return it == table.end() ? 0 : it->second;
}

InstanceCount::InstanceCount(std::string_view className) : className_(&entry(className).first) {
    MemoryCountInitialized(*className_);
}

InstanceCount::InstanceCount(const InstanceCount& other) : className_(other.className_) {
    MemoryCountInitialized(*className_);
}

InstanceCount::~InstanceCount() { MemoryCountTerminated(*className_); }

} // namespace PandevDtm
