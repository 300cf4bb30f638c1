#include "plinth/PropertyBag.h"

#include "com/Strings.h"

#include <algorithm>
#include <utility>

namespace plinth {

std::string PropertyBag::key(std::string_view name) {
    return com::LCase(name);
}

std::string PropertyBag::ReadProperty(std::string_view name, std::string_view defaultValue) const {
    auto it = m_values.find(key(name));
    return it == m_values.end() ? std::string(defaultValue) : it->second.value;
}

void PropertyBag::WriteProperty(std::string_view name, std::string value) {
    auto [it, inserted] = m_values.try_emplace(key(name));
    if (inserted) {
        it->second.name = std::string(name);
        it->second.order = m_values.size();
    }
    it->second.value = std::move(value);
}

bool PropertyBag::Contains(std::string_view name) const {
    return m_values.count(key(name)) != 0;
}

std::vector<std::string> PropertyBag::Names() const {
    std::vector<std::string> names;
    names.reserve(m_values.size());
    for (const Property& property : Properties())
        names.emplace_back(property.name);
    return names;
}

std::vector<PropertyBag::Property> PropertyBag::Properties() const {
    std::vector<const Entry*> entries;
    entries.reserve(m_values.size());
    for (const auto& [k, entry] : m_values)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
    std::vector<Property> properties;
    properties.reserve(entries.size());
    for (const Entry* entry : entries)
        properties.push_back({entry->name, entry->value});
    return properties;
}

bool operator==(const PropertyBag& a, const PropertyBag& b) {
    if (a.m_values.size() != b.m_values.size())
        return false;
    for (const auto& [k, entry] : a.m_values) {
        auto it = b.m_values.find(k);
        if (it == b.m_values.end() || it->second.value != entry.value)
            return false;
    }
    return true;
}

} // namespace plinth
