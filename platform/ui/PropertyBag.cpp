/*
 * Finds entries by a linear search, which keeps them in the order of their first write.
 */
#include "ui/PropertyBag.h"

#include "com/Strings.h"

namespace ui {

const PropertyBag::Entry* PropertyBag::find(std::string_view name) const {
    for (const auto& entry : m_entries)
        if (com::equalsNoCase(entry.name, name))
            return &entry;
    return nullptr;
}

com::Variant PropertyBag::ReadProperty(std::string_view name, const com::Variant& defaultValue) const {
    const auto* entry = find(name);
    return entry ? entry->value : defaultValue;
}

void PropertyBag::WriteProperty(std::string_view name, const com::Variant& value, const com::Variant& defaultValue) {
    if (const auto* entry = find(name)) {
        // find answers a pointer to const, so its distance from the start gives the index of the
        // writable entry: 2 for the third one.
        const auto at = static_cast<size_t>(entry - m_entries.data());
        m_entries[at].value = value;
        m_entries[at].defaultValue = defaultValue;
        return;
    }
    m_entries.push_back({std::string(name), value, defaultValue});
}

} // namespace ui
