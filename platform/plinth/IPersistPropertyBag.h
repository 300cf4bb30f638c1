#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plinth {

class PropertyBag;

// An object the frame saves into and loads from a property bag (a DTM object and its kernel).
class IPersistPropertyBag {
public:
    virtual ~IPersistPropertyBag() = default;

    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) = 0;
    // The names of the data set's values that the device gives again at every read (its running
    // clock, counters, identity, status, process values): what the frame's store never takes for
    // a user's work. None: every value is work.
    virtual std::vector<std::string> DeviceGivenNames() { return {}; }
    // The names of the values read from the device in this run that no one changed since: the
    // device gives them again at its next read, so they are no work of this run's user either.
    // None: every value read is work.
    virtual std::vector<std::string> DeviceReadNames() { return {}; }
    // The names of the values a user gave in this run that the data set still holds: its work, and
    // nothing else is (a new data set's own defaults, the DTM's marks, what the device gave are
    // not). Nothing when the DTM cannot tell: then every value that differs from the file is work.
    virtual std::optional<std::vector<std::string>> WorkNames() { return std::nullopt; }
};

} // namespace plinth
