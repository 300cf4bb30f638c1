#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace plinth {

// The named values a persistable object reads and writes when the frame loads or saves it.
// Names are matched without regard to case, as the frame's property bags did; values are text.
class PropertyBag {
public:
    // The stored value, or defaultValue when the name is unknown.
    std::string ReadProperty(std::string_view name, std::string_view defaultValue = {}) const;
    // Stores (or replaces) a value under the name; a value handed over is kept without a copy
    // (a data set of tens of kilobytes is written at every save).
    void WriteProperty(std::string_view name, std::string value);
    bool Contains(std::string_view name) const;
    // The names in the order they were first written.
    std::vector<std::string> Names() const;
    // Each name with its value, in the order the names were first written; the views hold while
    // the bag is unchanged.
    struct Property {
        std::string_view name;
        std::string_view value;
    };
    std::vector<Property> Properties() const;
    bool empty() const { return m_values.empty(); }

    friend bool operator==(const PropertyBag&, const PropertyBag&);

private:
    struct Entry {
        std::string name;
        std::string value;
        size_t order = 0;
    };
    static std::string key(std::string_view name);
    std::map<std::string, Entry> m_values;
};

} // namespace plinth
