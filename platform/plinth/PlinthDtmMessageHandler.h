#pragma once

#include <string>

namespace plinth {

// The kernel's view through which the DTM's objects report to the frame.
class PlinthDtmMessageHandler {
public:
    static constexpr const char* kInterfaceId = "{B9B27A3B-C7AA-413C-A9FC-912F6E4F3F54}";

    virtual ~PlinthDtmMessageHandler() = default;

    // The data set was handed out changed: the frame tells the other clients of the instance.
    virtual void OnPersistentData(const std::string& systemTag, const std::string& document) = 0;
    virtual void OnErrorMessage(const std::string& systemTag, const std::string& text) = 0;
    // An empty title with 0 % and show False hides the progress.
    virtual void OnProgress(const std::string& systemTag, const std::string& title, long percent, bool show) = 0;
    virtual void OnUploadFinished(const std::string& invokeId, bool success) = 0;
    virtual void OnDownloadFinished(const std::string& invokeId, bool success) = 0;
    virtual void OnFunctionsChanged(const std::string& systemTag) = 0;
    virtual void OnOpenFunction(const std::string& systemTag, const std::string& functionCall) = 0;
    virtual void OnOnlineStateChanged(const std::string& systemTag, long onlineState) = 0;
    virtual void OnFunctionRequestFinished(const std::string& invokeId, bool success) = 0;
    // A communication kernel finished preparing the release of its communication.
    virtual void OnPreparedToReleaseCommunication(const std::string& systemTag) = 0;
};

} // namespace plinth
