#pragma once

namespace plinth {

class PropertyBag;

// An object the frame saves into and loads from a property bag (a DTM object and its kernel).
class IPersistPropertyBag {
public:
    virtual ~IPersistPropertyBag() = default;

    virtual void ReadProperties(const PropertyBag& bag) = 0;
    virtual void WriteProperties(PropertyBag& bag) = 0;
};

} // namespace plinth
