#pragma once
// Upload and download of the data set, started by the frame and answered asynchronously.

#include <string>

namespace fdt {

class IDtmOnlineParameter {
public:
    virtual ~IDtmOnlineParameter() = default;

    virtual bool CancelAction(const std::string& invokeId) = 0;
    virtual bool DownloadRequest(const std::string& invokeId, const std::string& parameterPath) = 0;
    virtual bool UploadRequest(const std::string& invokeId, const std::string& parameterPath) = 0;
};

} // namespace fdt
