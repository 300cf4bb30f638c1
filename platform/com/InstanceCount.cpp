/*
 * Keeps live-instance counts per class name in one thread-local table, with each member object
 * holding a pointer straight to its entry so that construction and destruction need at most one
 * lookup.
 */
#include "com/InstanceCount.h"

#include <functional>
#include <unordered_map>

namespace com {

namespace {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

using CountTable = std::unordered_map<std::string, long, NameHash, std::equal_to<>>;

CountTable& counts() {
    thread_local CountTable table;
    return table;
}

// Finds or creates the entry at zero. Entries are not erased here, and unordered_map nodes stay
// put on rehash, so the reference remains good for slot_.
CountTable::value_type& entry(std::string_view className) {
    auto& table = counts();
    auto it = table.find(className);
    if (it == table.end())
        it = table.emplace(std::string(className), 0).first;
    return *it;
}

} // namespace

long InstanceCount::up(std::string_view className) { return ++entry(className).second; }

long InstanceCount::down(std::string_view className) { return --entry(className).second; }

long InstanceCount::of(std::string_view className) {
    // Looks up without inserting; an unknown name answers 0.
    const auto& table = counts();
    const auto it = table.find(className);
    return it == table.end() ? 0 : it->second;
}

InstanceCount::InstanceCount(std::string_view className) : slot_(&entry(className)) { ++slot_->second; }

InstanceCount::InstanceCount(const InstanceCount& other) : slot_(other.slot_) { ++slot_->second; }

InstanceCount::~InstanceCount() { --slot_->second; }

} // namespace com
