#pragma once

#include "com/Event.h"
#include "com/Object.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmActiveXInformation.h"
#include "fdt/IDtmDocumentation.h"
#include "fdt/IDtmInformation.h"
#include "fdt/IDtmOnlineParameter.h"
#include "fdt/IDtmParameter.h"
#include "fdt/IFdtEvents.h"
#include "plinth/AcceptedRequests.h"
#include "plinth/AuditTrailSink.h"
#include "plinth/DiagnosisViews.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/IPersistPropertyBag.h"
#include "plinth/KernelStateMachine.h"
#include "plinth/NoticeQueue.h"
#include "plinth/PlinthDtmMessageHandler.h"

#include <functional>
#include <memory>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdt {
class IFdtBulkData;
class IFdtCommunication;
class IFdtCommunicationEvents;
class IFdtContainer;
} // namespace fdt

namespace xml {
class SchemaCache;
}

namespace plinth {

class Communication;
class IDtmCustomizedFunctions;
class IDtmCustomizedParameter;
class IDtmCustomizedTypes;
class ResourceServer;
class UserMessageService;

// The kernel of a DTM object: it runs the FDT state machine (see KernelStateMachine for the
// state table), routes each FDT call to the customised object that owns it, keeps the data
// set's persistence, lock and save requests, passes the DTM's messages on to the frame, and
// hands out the services every object of the DTM uses (schema cache, resource server,
// user-message service).
//
// Ownership: the DTM object that calls InitKernel owns the customised objects, the
// communication kernels and the communication-events object; the kernel refers to them weakly
// (they refer back to it) and forgets them in PrepareToRelease. The container and the parent
// channel are the frame's and are also held weakly: a call that needs one after the frame let
// it go raises 91 or, for a notice, leaves a debugger line.
class PlinthDtmMain : public com::Object,
                      public fdt::IDtm,
                      public fdt::IDtmInformation,
                      public fdt::IDtmOnlineParameter,
                      public fdt::IDtmParameter,
                      public DiagnosisView,
                      public OnlineDiagnosisView,
                      public fdt::IDtmDocumentation,
                      public fdt::IDtmActiveXInformation,
                      public fdt::IFdtEvents,
                      public DtmControlSupport,
                      public PlinthDtmMessageHandler,
                      public AuditTrailSink,
                      public IPersistPropertyBag {
public:
    static constexpr const char* kProgId = "PlinthDtm.PlinthDtmMain";
    static constexpr const char* kClassId = "{3D2B5C7E-8F41-4A06-9B1D-5E7A0C2F6B18}";
    static constexpr const char* kInterfaceId = "{885143E0-0380-45F3-8E7F-C07104539EDC}";
    // The property under which the data set is persisted.
    static constexpr const char* kDataSetProperty = "DtmDataSet";

    PlinthDtmMain();
    ~PlinthDtmMain() override;

    // --- class interface ---
    std::shared_ptr<xml::SchemaCache> SchemaCache() const { return schemaCache_; }
    std::shared_ptr<plinth::ResourceServer> ResourceServer() const { return resourceServer_; }
    std::shared_ptr<plinth::UserMessageService> UserMessageService() const { return userMessageService_; }
    std::shared_ptr<IDtmCustomizedFunctions> CustomizedFunctions() const { return functions_.lock(); }
    std::shared_ptr<IDtmCustomizedParameter> CustomizedParameter() const { return parameter_.lock(); }
    std::shared_ptr<IDtmCustomizedTypes> CustomizedTypes() const { return types_.lock(); }
    // The function and parameter objects under the names the pages and the DTM's objects ask by.
    std::shared_ptr<IDtmCustomizedFunctions> FunctionManager() const { return functions_.lock(); }
    std::shared_ptr<IDtmCustomizedParameter> ParameterManager() const { return parameter_.lock(); }
    std::shared_ptr<fdt::IFdtCommunication> ParentChannel() const { return parentChannel_.lock(); }
    long State() const { return machine_.number(); }
    // The frame's PrepareToRelease was agreed: the DTM tells what it still owes and lets go.
    bool Releasing() const { return releasing_; }
    // True while another client holds the data set.
    bool DataSetLocked() const { return dataSetLocked_; }
    void InitKernel(std::weak_ptr<IDtmCustomizedFunctions> functions, std::weak_ptr<IDtmCustomizedParameter> parameter,
                    std::weak_ptr<IDtmCustomizedTypes> types,
                    const std::vector<std::weak_ptr<Communication>>& communicationKernels,
                    std::weak_ptr<fdt::IFdtCommunicationEvents> communicationEvents);
    // The data set travels under kDataSetProperty. Reading is the load of the DTM (state 2 to
    // 5); writing takes the data set from the parameter object and raises an error rather than
    // store an empty one.
    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) override;
    std::vector<std::string> DeviceGivenNames() override;
    std::vector<std::string> DeviceReadNames() override;
    std::optional<std::vector<std::string>> WorkNames() override;
    std::shared_ptr<fdt::IFdtContainer> FdtContainer() const { return container_.lock(); }
    // The frame is answered True to PrepareToReleaseCommunication: it is owed
    // OnPreparedToReleaseCommunication, sent at the latest when the communication is let go,
    // and within kReleaseAnswerWaitMs on every road (see completeOwedRelease).
    void ReleaseOfCommunicationAnnounced();
    bool ReleaseOfCommunicationOwed() const { return preparedToReleaseOwed_; }
    // How long an announced release waits for the channel before its requests are given up: the
    // frame waits a bounded time for the notice before it takes the channel.
    static constexpr int64_t kReleaseAnswerWaitMs = 3000;
    // The frame's bulk data; nothing when the frame has none.
    std::shared_ptr<fdt::IFdtBulkData> BulkData() const;

    // The record of the requests the frame's calls were answered True to, and the one rule that
    // ends them (see AcceptedRequests).
    AcceptedRequests& Requests() { return requests_; }
    // The DTM's notices to its frame and clients, for a wait of the DTM to hold them.
    const std::shared_ptr<NoticeQueue>& Notices() const { return notices_; }
    // Their end became impossible (the channel refused or broke, the release of the
    // communication or of the DTM): every request accepted ends now, False.
    void EndAcceptedRequests();
    // A notice to a client of the DTM (a data access client's end of its request): queued behind
    // the frame's notices, never told inside the call that ended the request; dropped after the
    // DTM's release.
    void TellClient(std::string what, std::function<void()> notice);

    // The object that receives the parent channel's answers (handed to connect requests).
    std::shared_ptr<fdt::IFdtCommunicationEvents> CommunicationEvents() const { return communicationEvents_.lock(); }
    std::vector<std::shared_ptr<Communication>> CommunicationKernels() const;
    const std::string& SystemTag() const { return systemTag_; }
    // The user information of the last Config.
    const std::string& UserInformation() const { return userInformation_; }

    // --- events to the pages ---
    com::Event<const std::string&> LockDataSet;   // another client took the data set (its user name)
    com::Event<const std::string&> UnlockDataSet; // the data set is free again (the user who gave it back)
    com::Event<> ParameterChanged;                // the data set was changed from outside the pages

    // --- IDtm ---
    bool Environment(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container) override;
    bool InitNew(const std::string& deviceType) override;
    bool Config(const std::string& userInformation) override;
    bool SetCommunication(std::weak_ptr<fdt::IFdtCommunication> communication) override;
    bool PrepareToReleaseCommunication() override;
    bool ReleaseCommunication() override;
    bool PrepareToRelease() override;
    bool PrepareToDelete() override;
    std::string GetFunctions(const std::string& operationState) override;
    bool InvokeFunctionRequest(const std::string& invokeId, const std::string& functionCall) override;
    bool PrivateDialogEnabled(bool enabled) override;
    bool SetLanguage(long languageId) override;

    // --- IDtmInformation ---
    std::string GetInformation(const std::string& parameterPath) override;

    // --- IDtmOnlineParameter ---
    bool CancelAction(const std::string& invokeId) override;
    bool DownloadRequest(const std::string& invokeId, const std::string& parameterPath) override;
    bool UploadRequest(const std::string& invokeId, const std::string& parameterPath) override;

    // --- IDtmParameter ---
    std::string GetParameters(const std::string& parameterPath) override;
    bool SetParameters(const std::string& parameterPath, const std::string& xmlDocument) override;

    // --- IDtmDiagnosis (Compare is OfflineCompare) ---
    bool Verify() override;
    bool InitCompare(const std::string& systemTag) override;
    bool ReleaseCompare() override;

    // --- IDtmOnlineDiagnosis (Compare is OnlineCompare) ---
    // The DTM object answers the device status itself; the kernel has none.
    std::string GetDeviceStatus() override { return {}; }

    // --- IDtmDocumentation ---
    std::string GetDocumentation(const std::string& functionCall) override;

    // --- IDtmActiveXInformation ---
    std::string GetActiveXGuid(const std::string& functionCall) override;
    std::string GetActiveXProgId(const std::string& functionCall) override;

    // --- IFdtEvents ---
    void OnChildParameterChanged(const std::string& systemTag) override;
    void OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) override;
    void OnLockDataSet(const std::string& systemTag, const std::string& userName) override;
    bool OnUnlockDataSet(const std::string& systemTag, const std::string& userName) override;

    // --- DtmControlSupport ---
    void ControlOpened(const std::string& invokeId) override;
    void CloseRequest(const std::string& invokeId) override;
    void ControlReleased(const std::string& invokeId) override;
    bool SaveRequest() override;
    bool LockRequest() override;
    void UnlockRequest() override;
    // The invoke ids of the pages open now.
    const std::set<std::string>& OpenControls() const { return openControls_; }

    // --- PlinthDtmMessageHandler ---
    void OnPersistentData(const std::string& systemTag, const std::string& document) override;
    void OnErrorMessage(const std::string& systemTag, const std::string& text) override;
    void OnProgress(const std::string& systemTag, const std::string& title, long percent, bool show) override;
    void OnUploadFinished(const std::string& invokeId, bool success) override;
    void OnDownloadFinished(const std::string& invokeId, bool success) override;
    void OnFunctionsChanged(const std::string& systemTag) override;
    void OnOpenFunction(const std::string& systemTag, const std::string& functionCall) override;
    void OnOnlineStateChanged(const std::string& systemTag, long onlineState) override;
    void OnFunctionRequestFinished(const std::string& invokeId, bool success) override;
    void OnPreparedToReleaseCommunication(const std::string& systemTag) override;

    // --- AuditTrailSink: passed on to the frame's audit trail when it keeps one ---
    bool AuditTrailBegin(const std::string& systemTag) override;
    void AuditTrailWrite(const std::string& systemTag, const std::string& document) override;
    void AuditTrailEnd(const std::string& systemTag, bool success) override;

protected:
    bool OfflineCompare() override;
    std::string OnlineCompare() override;

private:
    // False (and a debugger line) when the state does not admit the operation.
    bool admit(KernelOperation operation) const;
    // False (and a debugger line) for an empty invoke id: the finished notice of a request
    // carries its invoke id, so a request without one could never be told finished.
    bool carriable(const std::string& invokeId, KernelOperation operation) const;
    // Moves to the state and tells the function catalogue.
    void enter(KernelState next);
    std::shared_ptr<PlinthDtmMain> self();
    std::shared_ptr<IDtmCustomizedFunctions> functions() const;
    std::shared_ptr<IDtmCustomizedParameter> parameter() const;
    std::shared_ptr<IDtmCustomizedTypes> types() const;
    // Initialises the parameter object and the function catalogue and enters Ready.
    void becomeReady();
    void initFunctions();
    void releaseComparedDtm();
    // The announced release still owed when its bound ran out: the channel's requests are given
    // up and each communication not released yet is prepared, so the notice goes out.
    void completeOwedRelease();
    // The frame, to be told at once; nothing after the release or when the frame is gone (a
    // debugger line then says what was not told).
    std::shared_ptr<fdt::IFdtContainer> frameToTell(std::string_view what, const std::string& systemTag,
                                                    std::string_view text = {}) const;
    // Queues a notice to the frame (see NoticeQueue); after the release it is dropped.
    void tell(std::string what, std::function<void(fdt::IFdtContainer&)> notice);

    KernelStateMachine machine_;
    std::string systemTag_;
    std::weak_ptr<IDtmCustomizedFunctions> functions_;
    std::weak_ptr<IDtmCustomizedParameter> parameter_;
    std::weak_ptr<IDtmCustomizedTypes> types_;
    std::vector<std::weak_ptr<Communication>> communicationKernels_;
    std::weak_ptr<fdt::IFdtCommunicationEvents> communicationEvents_;
    std::weak_ptr<fdt::IFdtContainer> container_;
    std::weak_ptr<fdt::IFdtCommunication> parentChannel_;
    std::shared_ptr<NoticeQueue> notices_ = std::make_shared<NoticeQueue>();
    AcceptedRequests requests_;

    std::shared_ptr<xml::SchemaCache> schemaCache_;
    std::shared_ptr<plinth::ResourceServer> resourceServer_;
    std::shared_ptr<plinth::UserMessageService> userMessageService_;

    std::string userInformation_;
    bool functionsInitialized_ = false;
    bool holdsLock_ = false;
    // A PrepareToReleaseCommunication answered True whose OnPreparedToReleaseCommunication the
    // frame has not been sent yet.
    bool preparedToReleaseOwed_ = false;
    // Counts the announced releases, so that the bound of one never completes a later one.
    int64_t releaseAnnouncements_ = 0;
    // The loop's call that bounds the last announced release; 0 when none was posted.
    uint64_t releaseWatch_ = 0;
    // PrepareToRelease agreed and delivering the last notices: no communication is set again.
    bool releasing_ = false;
    bool dataSetLocked_ = false;
    std::set<std::string> openControls_;
    std::string compareTag_;
    std::string compareDocument_;
};

} // namespace plinth
