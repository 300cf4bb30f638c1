#include "plinth/PropertyBag.h"

#include "com/Strings.h"

#include <algorithm>

namespace plinth {

std::string PropertyBag::key(std::string_view name) {
    return com::LCase(name);
}

std::string PropertyBag::ReadProperty(std::string_view name, std::string_view defaultValue) const {
    auto it = values_.find(key(name));
    return it == values_.end() ? std::string(defaultValue) : it->second.value;
}

void PropertyBag::WriteProperty(std::string_view name, std::string value) {
    auto [it, inserted] = values_.try_emplace(key(name));
    if (inserted) {
        it->second.name = std::string(name);
        it->second.order = values_.size();
    }
    it->second.value = std::move(value);
}

bool PropertyBag::Contains(std::string_view name) const {
    return values_.count(key(name)) != 0;
}

std::vector<std::string> PropertyBag::Names() const {
    std::vector<const Entry*> entries;
    entries.reserve(values_.size());
    for (const auto& [k, entry] : values_)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const Entry* entry : entries)
        names.push_back(entry->name);
    return names;
}

bool operator==(const PropertyBag& a, const PropertyBag& b) {
    if (a.values_.size() != b.values_.size())
        return false;
    for (const auto& [k, entry] : a.values_) {
        auto it = b.values_.find(k);
        if (it == b.values_.end() || it->second.value != entry.value)
            return false;
    }
    return true;
}

} // namespace plinth
