#pragma once
// The frame's project tree: parents of an instance and the DTM objects behind system tags.

#include <memory>
#include <string>

namespace com {
class Object;
}

namespace fdt {

class IFdtTopology {
public:
    virtual ~IFdtTopology() = default;

    virtual std::string GetParentNodes(const std::string& systemTag) = 0;
    // Nothing when the frame knows no DTM of that tag; every DTM handed out is given back
    // through ReleaseDtmForSystemTag.
    virtual std::shared_ptr<com::Object> GetDtmForSystemTag(const std::string& systemTag) = 0;
    virtual bool ReleaseDtmForSystemTag(const std::string& systemTag) = 0;
};

} // namespace fdt
