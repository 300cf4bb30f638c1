#pragma once
// A process channel of the device, described by a channel-parameter document.

#include <string>

namespace fdt {

class IFdtChannel {
public:
    virtual ~IFdtChannel() = default;

    virtual std::string GetChannelPath() = 0;
    virtual std::string GetChannelParameters(const std::string& parameterPath, const std::string& protocolId) = 0;
    virtual bool SetChannelParameters(const std::string& parameterPath, const std::string& protocolId,
                                      const std::string& xmlDocument) = 0;
};

} // namespace fdt
