#pragma once
// What every page implements: the frame opens it with the DTM object and closes it again. The
// frame owns both; the page refers to its DTM weakly and finds it gone once the frame released it.

#include <memory>
#include <string>

namespace com {
class Object;
}

namespace fdt {

class IDtmActiveXControl {
public:
    virtual ~IDtmActiveXControl() = default;

    virtual bool Init(const std::string& invokeId, const std::string& functionCall, std::weak_ptr<com::Object> dtm) = 0;
    virtual bool PrepareToRelease() = 0;
};

} // namespace fdt
