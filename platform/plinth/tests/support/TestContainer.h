#pragma once
// A frame container for kernel tests: records every notice as a line, keeps a lock-table
// client for one DTM object, hands out the DTM objects put into dtms by system tag, and offers
// a do-nothing parent channel.

#include "com/Object.h"
#include "fdt/IFdtActiveX.h"
#include "fdt/IFdtCommunication.h"
#include "fdt/IFdtContainer.h"
#include "fdt/IFdtTopology.h"
#include "plinth/AuditTrailSink.h"
#include "plinth/DataSetLockTable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fdt {
// A declaration is enough here, as the header only passes weak pointers to it.
class IFdtEvents;
}

namespace plinth::testing {

class TestContainer : public com::Object,
                      public fdt::IFdtContainer,
                      public fdt::IFdtActiveX,
                      public fdt::IFdtTopology,
                      public AuditTrailSink {
public:
    // By default each container gets a lock table of its own and meets no competitor. To test two
    // users on one data set, pass the same table to both containers and attach each under its own
    // user name.
    explicit TestContainer(std::shared_ptr<DataSetLockTable> locks = std::make_shared<DataSetLockTable>())
        : locks_(std::move(locks)) {}

    // Joins the lock table for the tag with the user's name and the DTM object.
    void attach(const std::string& systemTag, const std::string& userName, std::weak_ptr<fdt::IFdtEvents> dtm);

    // One of the two container calls that leave no line in notices; GetParentNodes() is the other.
    std::string GetXmlSchemaPath() override { return schemaPath; }
    bool LockDataSet(const std::string& systemTag) override;
    bool UnlockDataSet(const std::string& systemTag) override;
    bool SaveRequest(const std::string& systemTag) override;
    void OnErrorMessage(const std::string& systemTag, const std::string& errorMessage) override;
    void OnProgress(const std::string& systemTag, const std::string& title, long percentage, bool show) override;
    void OnOnlineStateChanged(const std::string& systemTag, long onlineState) override;
    void OnFunctionChanged(const std::string& systemTag) override;
    void OnUploadFinished(const std::string& invokeId, bool success) override;
    void OnDownloadFinished(const std::string& invokeId, bool success) override;
    void OnInvokedFunctionFinished(const std::string& invokeId, bool success) override;
    void OnPreparedToReleaseCommunication(const std::string& systemTag) override;
    void OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) override;

    bool OpenActiveXControlRequest(const std::string& systemTag, const std::string& functionCall) override;
    bool CloseActiveXControlRequest(const std::string& invokeId) override;

    // Always the empty text, whatever tag is asked for.
    std::string GetParentNodes(const std::string&) override { return {}; }
    std::shared_ptr<com::Object> GetDtmForSystemTag(const std::string& systemTag) override;
    bool ReleaseDtmForSystemTag(const std::string& systemTag) override;

    bool AuditTrailBegin(const std::string& systemTag) override;
    void AuditTrailWrite(const std::string& systemTag, const std::string& document) override;
    void AuditTrailEnd(const std::string& systemTag, bool success) override;

    std::string schemaPath;
    // Filled by the test. The map shares ownership, so an object put here lives at least until its
    // entry or the container goes.
    std::map<std::string, std::shared_ptr<com::Object>> dtms;
    // Grows in call order and is not cleared by the container; a test that checks one step alone
    // clears it beforehand.
    std::vector<std::string> notices;
    // What SaveRequest() answers.
    bool saveAnswer = true;

private:
    std::shared_ptr<DataSetLockTable> locks_;
    // 0 until attach() stores the number the lock table gave.
    DataSetLockTable::ClientId client_ = 0;
};

// Every request is answered with true, but the events pointer is dropped unused: no connection,
// response or abort notice ever follows, so a caller that waits for one waits in vain.
class NullChannel : public com::Object, public fdt::IFdtCommunication {
public:
    bool ConnectRequest(std::weak_ptr<fdt::IFdtCommunicationEvents>, const std::string&, const std::string&,
                        const std::string&) override {
        return true;
    }
    bool DisconnectRequest(const std::string&, const std::string&) override { return true; }
    bool TransactionRequest(const std::string&, const std::string&) override { return true; }
    bool AbortRequest(const std::string&) override { return true; }
};

} // namespace plinth::testing
