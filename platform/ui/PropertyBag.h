#pragma once
// The saved state of a control: typed values under names, in the order written. A read names a
// default that a missing name answers; a write names the default it is read with.

#include "com/Object.h"
#include "com/Variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class PropertyBag : public com::Object {
public:
    struct Entry {
        std::string name;
        com::Variant value;
        com::Variant defaultValue;
    };

    // The value under the name (compared without case), else the default.
    com::Variant ReadProperty(std::string_view name, const com::Variant& defaultValue = {}) const;
    // A later write of a name replaces its value in place.
    void WriteProperty(std::string_view name, const com::Variant& value, const com::Variant& defaultValue = {});

    const std::vector<Entry>& entries() const { return m_entries; }

private:
    const Entry* find(std::string_view name) const;

    std::vector<Entry> m_entries;
};

} // namespace ui
