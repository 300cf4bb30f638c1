#pragma once
// The frame's container of a DTM instance: schema folder, data-set lock, saving, and the notices
// a DTM sends about its state and its running functions.

#include <string>

namespace fdt {

class IFdtContainer {
public:
    virtual ~IFdtContainer() = default;

    virtual std::string GetXmlSchemaPath() = 0;
    virtual bool LockDataSet(const std::string& systemTag) = 0;
    virtual bool UnlockDataSet(const std::string& systemTag) = 0;
    virtual bool SaveRequest(const std::string& systemTag) = 0;
    virtual void OnErrorMessage(const std::string& systemTag, const std::string& errorMessage) = 0;
    virtual void OnProgress(const std::string& systemTag, const std::string& title, long percentage, bool show) = 0;
    virtual void OnOnlineStateChanged(const std::string& systemTag, long onlineState) = 0;
    virtual void OnFunctionChanged(const std::string& systemTag) = 0;
    virtual void OnUploadFinished(const std::string& invokeId, bool success) = 0;
    virtual void OnDownloadFinished(const std::string& invokeId, bool success) = 0;
    virtual void OnInvokedFunctionFinished(const std::string& invokeId, bool success) = 0;
    virtual void OnPreparedToReleaseCommunication(const std::string& systemTag) = 0;
    // The DTM handed out a changed data set; the frame passes it to the other clients of the
    // instance (their IFdtEvents.OnParameterChanged).
    virtual void OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) = 0;
};

} // namespace fdt
