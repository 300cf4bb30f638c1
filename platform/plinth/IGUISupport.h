#pragma once

#include <memory>
#include <string>

namespace fdt {
class DtmDeviceType;
}

namespace plinth {

class PlinthDtmMain;

// The user levels as the DTM object hands them out.
enum DTMUserLevel : long {
    dtm_observer = 0,
    dtm_operator = 1,
    dtm_maintenance = 2,
    dtm_planningEngineer = 3,
};

// What pages and the kernel ask the DTM object about itself and its user.
class IGUISupport {
public:
    virtual ~IGUISupport() = default;

    virtual std::string SystemTag() = 0;
    virtual std::string UserName() = 0;
    virtual std::shared_ptr<PlinthDtmMain> DtmKernel() = 0;
    virtual std::string TextForUserLevel(long userLevel) = 0;
    virtual DTMUserLevel userLevel() = 0;
    virtual std::string ProjectName() = 0;
    virtual std::string ProjectRelatedPath() = 0;
    virtual std::shared_ptr<fdt::DtmDeviceType> DeviceType() = 0;
    virtual void ResetFunctions() = 0;
};

} // namespace plinth
