#pragma once

#include <string>

namespace plinth {

// The kernel's view for pages and the parameter manager: pages report their life, ask the
// frame to close them, and the data set is locked, unlocked and saved through it.
class DtmControlSupport {
public:
    static constexpr const char* kInterfaceId = "{655F02BF-DC6C-41B5-A434-D0DA2100B8AB}";

    virtual ~DtmControlSupport() = default;

    virtual void ControlOpened(const std::string& invokeId) = 0;
    virtual void CloseRequest(const std::string& invokeId) = 0;
    virtual void ControlReleased(const std::string& invokeId) = 0;
    // True when the frame stored the data set.
    virtual bool SaveRequest() = 0;
    // True when this DTM object now holds the data-set lock.
    virtual bool LockRequest() = 0;
    virtual void UnlockRequest() = 0;
};

} // namespace plinth
