#pragma once
// The DTM object the frame creates for every HART device instance: a traced facade over the
// framework kernel, which runs the FDT state machine. Main creates the kernel, the objects that
// customise it (function catalogue, parameter manager, device types), the single-data-access
// object and the HART communication object, hands them to the kernel, forwards the frame's
// calls and takes part in the release protocol of the communication and of itself.
//
// Ownership: Main owns everything it creates; they refer back to it and to the kernel weakly.
// PrepareToRelease drops all of it but the kernel and its IDtm view, which stay until Main goes.
// The frame owns Main; its container and channel reach Main and its objects only weakly, so a
// frame that lets Main go frees it whole, whether or not the release protocol ran.

#include "com/Object.h"
#include "core/dtm/Trace.h"
#include "dataaccess/IDtmSingleDataAccess.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "fdt/IDtm.h"
#include "fdt/IDtmActiveXInformation.h"
#include "fdt/IDtmDocumentation.h"
#include "fdt/IDtmImportExport.h"
#include "fdt/IDtmInformation.h"
#include "fdt/IDtmOnlineParameter.h"
#include "fdt/IDtmParameter.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "fdt/IFdtEvents.h"
#include "plinth/AcceptedRequests.h"
#include "plinth/DiagnosisViews.h"
#include "plinth/IGUISupport.h"
#include "plinth/IPersistPropertyBag.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinth {
class Communication;
class DtmControlSupport;
class PlinthDtmMain;
} // namespace plinth

namespace PandevDtm {

class FunctionManager;
class ParameterManager;
class SingleDataAccess;
class TypeManager;

class Main : public com::Object,
             public fdt::IDtm,
             public fdt::IDtmActiveXInformation,
             public plinth::DiagnosisView,
             public fdt::IDtmDocumentation,
             public fdt::IDtmImportExport,
             public fdt::IDtmInformation,
             public plinth::OnlineDiagnosisView,
             public fdt::IDtmOnlineParameter,
             public fdt::IDtmParameter,
             public fdt::IFdtCommunicationEvents,
             public fdt::IFdtEvents,
             public dataaccess::IZEBDataAccess,
             public dataaccess::IZEBDataAccessExtentA,
             public dataaccess::IDtmSingleDataAccess,
             public plinth::IGUISupport,
             public plinth::IPersistPropertyBag {
    struct Token {};

public:
    static constexpr const char* ProgId = "PandevDtm.Main";
    static constexpr const char* ClassId = "{FCB1FA50-608E-4A09-BB91-B6A06183D4C0}";
    static constexpr const char* InterfaceId = "{0CAEDC49-78A2-4557-A1F6-FD8BC33A463C}";

    // Creates and starts a DTM object: the kernel (by ProgID), the HART communication object
    // (by class id) and the objects of this library (by ProgID) come from the class registry.
    // Raises when any of them cannot be created; service-entry problems never make it fail.
    static std::shared_ptr<Main> Create();

    explicit Main(Token);
    ~Main() override;
    Main(const Main&) = delete;
    Main& operator=(const Main&) = delete;

    // --- _Main ---
    int32_t id() const { return m_id; }
    void id(int32_t value) { m_id = value; }
    const std::string& systemTag() const { return m_systemTag; }
    ServiceType Service() const { return m_service; }
    // Whether the service entry "Service" names the level: a plain test whether the level's
    // decimal text occurs in the entry. Without a "Service" entry no level is named.
    bool IsService(ServiceType serviceFlag) const;
    const std::string& Tracefile() const { return m_tracefile; }
    bool AuditTrailSupport() const { return m_auditTrailSupport; }
    std::shared_ptr<plinth::PlinthDtmMain> DtmKernel() override { return m_dtmKernel; }
    std::shared_ptr<plinth::PlinthDtmMain> DtmKernel() const { return m_dtmKernel; }
    std::vector<std::shared_ptr<plinth::Communication>> DtmCommunicationKernels() const {
        return m_aCommunicationKernels;
    }

    // --- IPersistPropertyBag: the kernel keeps the data set ---
    void ReadProperties(const plinth::PropertyBag& bag) override;
    void WriteProperties(plinth::PropertyBag& bag) override;
    std::vector<std::string> DeviceGivenNames() override;
    std::vector<std::string> DeviceReadNames() override;
    std::optional<std::vector<std::string>> WorkNames() override;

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

    // --- IDtmActiveXInformation ---
    std::string GetActiveXGuid(const std::string& functionCall) override;
    std::string GetActiveXProgId(const std::string& functionCall) override;

    // --- IDtmDiagnosis (Compare is the offline compare) ---
    bool Verify() override;
    bool InitCompare(const std::string& systemTag) override;
    bool ReleaseCompare() override;

    // --- IDtmDocumentation ---
    std::string GetDocumentation(const std::string& functionCall) override;

    // --- IDtmImportExport ---
    bool Export(std::shared_ptr<fdt::Stream> stream) override;
    bool Import(std::shared_ptr<fdt::Stream> stream) override;

    // --- IDtmInformation ---
    std::string GetInformation(const std::string& parameterPath) override;

    // --- IDtmOnlineDiagnosis (Compare is the online compare) ---
    std::string GetDeviceStatus() override;

    // --- IDtmOnlineParameter ---
    bool CancelAction(const std::string& invokeId) override;
    bool DownloadRequest(const std::string& invokeId, const std::string& parameterPath) override;
    bool UploadRequest(const std::string& invokeId, const std::string& parameterPath) override;

    // --- IDtmParameter ---
    std::string GetParameters(const std::string& parameterPath) override;
    bool SetParameters(const std::string& parameterPath, const std::string& xmlDocument) override;

    // --- IFdtCommunicationEvents: handed on to the communication kernels ---
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override;
    void OnAbort(const std::string& communicationReference) override;

    // --- IFdtEvents ---
    void OnChildParameterChanged(const std::string& systemTag) override;
    void OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) override;
    void OnLockDataSet(const std::string& systemTag, const std::string& userName) override;
    bool OnUnlockDataSet(const std::string& systemTag, const std::string& userName) override;

    // --- IZEBDataAccess, IZEBDataAccessExtentA: passed to the parameter manager when the
    // kernel state allows ---
    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) override;
    void Disconnect(const std::string& reference) override;
    bool ReadParameter(const std::string& reference, const std::string& invokeId,
                       const std::string& accessInformation) override;
    bool WriteParameter(const std::string& reference, const std::string& invokeId,
                        const std::string& parameterAccess) override;
    bool ExecuteFunction(const std::string& reference, const std::string& invokeId,
                         const std::string& functionAccess) override;
    std::string AccessInformation(const std::string& reference) override;
    void Abort(const std::string& reference) override;
    std::string AccessExtendedInformation(const std::string& reference, int16_t manufacturerId,
                                          int16_t deviceTypeId) override;

    // --- IDtmSingleDataAccess ---
    std::string GetItemInfoList() override;
    bool ReadRequest(const std::string& invokeId, const std::string& applicationId,
                     const std::string& itemInfoList) override;
    bool WriteRequest(const std::string& invokeId, const std::string& applicationId,
                      const std::string& itemList) override;

    // --- IGUISupport ---
    std::string SystemTag() override { return m_systemTag; }
    std::string UserName() override;
    std::string TextForUserLevel(long userLevel) override;
    plinth::DTMUserLevel userLevel() override;
    std::string ProjectName() override;
    std::string ProjectRelatedPath() override;
    std::shared_ptr<fdt::DtmDeviceType> DeviceType() override;
    void ResetFunctions() override;

    // Live DTM objects of this thread.
    static int32_t MainInstanceCount();

protected:
    bool OfflineCompare() override;
    std::string OnlineCompare() override;

private:
    void construct();
    void readServiceEntries(bool withAuditTrail);
    void refreshTraceSettings();
    void setCommunicationTraceOptions();
    void ReleaseObjects();
    void endActionsForRelease();
    bool takeSingleDataAccess(plinth::AcceptedRequests::Kind kind, const std::string& invokeId,
                              const std::function<bool()>& call);
    // A data access request (read, write, function) of a connected client joins the same record;
    // when the record ends it, the client hears OnAccessFinished False and the engine drops it.
    bool takeDataAccess(const std::string& reference, const std::string& invokeId, const std::function<bool()>& call);
    // The communication kernels, held by the caller over its calls into them.
    std::vector<std::shared_ptr<plinth::Communication>> communicationKernelsHeld() const;
    // The kernel's parameter object as the parameter manager; nothing without a kernel.
    std::shared_ptr<ParameterManager> KernelParameterManager() const;
    long kernelState() const;
    std::shared_ptr<ParameterManager> requireParameterManager() const;
    std::shared_ptr<FunctionManager> requireFunctionManager() const;
    std::string entryLine(std::string_view member) const;
    std::string exitLine(std::string_view member) const;

    int32_t m_id = 0;
    bool m_constructed = false;
    std::shared_ptr<plinth::PlinthDtmMain> m_dtmKernel;
    std::shared_ptr<plinth::DtmControlSupport> m_objDtmControlSupport;
    std::shared_ptr<fdt::IDtm> m_objDtm;
    std::shared_ptr<fdt::IDtmInformation> m_objDtmInformation;
    std::shared_ptr<fdt::IDtmOnlineParameter> m_objDtmOnlineParameter;
    std::shared_ptr<fdt::IDtmParameter> m_objDtmParameter;
    std::shared_ptr<fdt::IDtmDiagnosis> m_objDtmDiagnosis;
    std::shared_ptr<fdt::IDtmOnlineDiagnosis> m_objDtmOnlineDiagnosis;
    std::shared_ptr<fdt::IDtmDocumentation> m_objDtmDocumentation;
    std::shared_ptr<fdt::IDtmActiveXInformation> m_objDtmActiveXInformation;
    std::shared_ptr<fdt::IFdtEvents> m_objFdtEvents;
    // One element, the HART communication object; the element is dropped on release.
    std::vector<std::shared_ptr<plinth::Communication>> m_aCommunicationKernels;
    // Main itself, held weakly (a strong reference to itself would keep it alive forever).
    std::weak_ptr<fdt::IFdtCommunicationEvents> m_objCommunicationEvents;
    std::shared_ptr<ParameterManager> m_objParamMgr;
    std::shared_ptr<FunctionManager> m_objCustomizedFunctions;
    std::shared_ptr<ParameterManager> m_objCustomizedParameter;
    std::shared_ptr<TypeManager> m_objCustomizedTypes;
    std::shared_ptr<SingleDataAccess> m_objSingleDataAccess;

    std::string m_systemTag;
    std::string m_sProjectRelatedPath;
    std::string m_sService;
    bool m_serviceEntryPresent = false;
    ServiceType m_service = ServiceType::noSupport;
    std::string m_tracefile;
    bool m_auditTrailSupport = false;
    bool m_bCommunicationIsSet = false;
    bool m_bPrepareToReleaseCommunicationInvoked = false;
    // From the frame's PrepareToRelease on (unless the DTM refuses it): no more requests.
    bool m_bReleasing = false;
};

} // namespace PandevDtm
