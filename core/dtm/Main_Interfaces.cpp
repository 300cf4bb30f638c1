// The DTM object's forwarded FDT members, import and export, the communication events, data
// access, single data access and GUI support.
#include "core/dtm/Main.h"

#include "StreamPort/StreamHelper.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Variant.h"
#include "core/dtm/FunctionManager.h"
#include "core/parameters/ParameterManager.h"
#include "core/parameters/SingleDataAccess.h"
#include "plinth/Communication.h"
#include "plinth/PlinthDtmMain.h"

namespace PandevDtm {

namespace {

// Raised errors carry this name as their source, and several trace lines in GetParameters and
// SetParameters begin with it.
constexpr const char* kMainInterfacesClassName = "Main";
// Compared with kernelState(). ReadParameter, WriteParameter and ExecuteFunction go ahead in
// exactly this state and store the result of the comparison in m_bCommunicationIsSet, which
// GetDeviceStatus reads later.
constexpr long kMainInterfacesCommunicationSet = 6;
// The lowest kernel state in which data access members reach the parameter manager. Disconnect
// names it; Connect, AccessInformation, AccessExtendedInformation and Abort express the same lower
// bound as a state greater than 4, so a change here has to be carried over to them.
constexpr long kReady = 5;

// Puts a payload on its own line below a trace line, so that XML documents do not run into the
// prefix: withText("a", "<x/>") gives "a", CR LF, "<x/>". The line is taken by value because it is
// extended in place; the caller's text is only read.
std::string withText(std::string line, std::string_view text) {
    line += "\r\n";
    line += text;
    return line;
}

// Makes a new helper for each call, so no stream state carries over from one import or export to
// the next. Export and Import both call it inside com::trap, so an error raised here reaches the
// frame as False.
std::shared_ptr<StreamPort::StreamHelper> newStreamHelper() {
    return com::ClassRegistry::instance().createAs<StreamPort::StreamHelper>(StreamPort::StreamHelper::ClassId);
}

// The frame announced that it takes the communication away, or lets go of the DTM: a request it
// makes now could never be carried out, so it is refused (with a trace line) instead of accepted
// and never finished.
bool refusedWhileReleasing(bool releasingCommunication, bool releasingDtm, const std::string& exitLine) {
    // The DTM's release is tested first, so with both flags set a single line is written, naming
    // the wider reason. The caller adds its own exit prefix, which keeps the refusal in the place
    // where the trace would show the normal result.
    if (releasingDtm)
        TraceAlways(exitLine + "refused: the DTM is being released " + com::CStr(false));
    else if (releasingCommunication)
        TraceAlways(exitLine + "refused: the communication is being released " + com::CStr(false));
    // Only reports the refusal; the caller must itself return False, or an empty string where the
    // member answers text. With neither flag set, nothing is traced and the caller goes on.
    return releasingCommunication || releasingDtm;
}

// A kernel view dropped by the release: the call fails to the caller.
template <class View>
View& present(const std::shared_ptr<View>& view) {
    // Turns a dropped view into an ObjectNotSet error instead of a null dereference. Members that
    // have a harmless answer for this case, such as ReadRequest, test the pointer themselves and
    // do not come through here.
    if (!view)
        com::raise(com::err::ObjectNotSet, kMainInterfacesClassName, "The DTM object has been released");
    // The reference borrows the object that Main's member holds and takes no share in it, so it is
    // meant for the one call made on it and not for keeping.
    return *view;
}

} // namespace

// --- IDtm ---

bool Main::InitNew(const std::string& deviceType) {
    const std::string member = "IDtm_InitNew";
    TraceAlways("Main-->IDtm_InitNew --> Step 1");
    TraceAlways(withText(entryLine(member), deviceType));
    // m_objDtm is used without present(), here and in the other IDtm members below, because the
    // release leaves the kernel's IDtm view in place until Main itself goes. The other views are
    // dropped earlier and need the check.
    const bool result = m_objDtm->InitNew(deviceType);
    TraceAlways(exitLine(member) + com::CStr(result));
    TraceAlways("Main-->IDtm_InitNew --> End");
    return result;
}

bool Main::Config(const std::string& userInformation) {
    const std::string member = "IDtm_Config";
    TraceAlways("Main-->IDtm_Config --> Step 1");
    TraceAlways(withText(entryLine(member), userInformation));
    // The kernel is asked first in every mode, so its own handling of the configuration runs
    // before the answer can be changed. Only a False is overridden: with adminSupport enabled, a
    // kernel False is both traced and returned as True, so the exit line does not show the
    // kernel's refusal.
    bool result = m_objDtm->Config(userInformation);
    // The administrator's service mode gets the configuration even when the kernel refuses it.
    if (!result && IsServiceEnabled(ServiceType::adminSupport))
        result = true;
    TraceAlways(exitLine(member) + com::CStr(result));
    TraceAlways("Main-->IDtm_Config --> End");
    return result;
}

bool Main::PrepareToDelete() {
    const std::string member = "IDtm_PrepareToDelete";
    TraceAlways(entryLine(member));
    const bool result = m_objDtm->PrepareToDelete();
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

std::string Main::GetFunctions(const std::string& operationState) {
    const std::string member = "IDtm_GetFunctions";
    TraceAlways(withText(entryLine(member), operationState));
    // Has no release check, unlike InvokeFunctionRequest: asking for the function list starts
    // nothing that would have to finish later.
    std::string result = m_objDtm->GetFunctions(operationState);
    TraceAlways(withText(exitLine(member), result));
    return result;
}

bool Main::InvokeFunctionRequest(const std::string& invokeId, const std::string& functionCall) {
    const std::string member = "IDtm_InvokeFunctionRequest";
    TraceAlways(withText(entryLine(member), functionCall));
    // Tested after the entry line and before the kernel is called. A refused request therefore
    // still shows in the trace with its function call, but the kernel never hears of the invoke id
    // and owes no end for it.
    if (refusedWhileReleasing(m_bPrepareToReleaseCommunicationInvoked, m_bReleasing, exitLine(member)))
        return false;
    const bool result = m_objDtm->InvokeFunctionRequest(invokeId, functionCall);
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::PrivateDialogEnabled(bool enabled) {
    const std::string member = "IDtm_PrivateDialogEnabled";
    TraceAlways(entryLine(member) + com::CStr(enabled));
    const bool result = m_objDtm->PrivateDialogEnabled(enabled);
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

// --- IDtmInformation ---

std::string Main::GetInformation(const std::string& parameterPath) {
    const std::string member = "IDtmInformation_GetInformation";
    TraceAlways(entryLine(member));
    std::string result = present(m_objDtmInformation).GetInformation(parameterPath);
    // Appends the project path as it is held at this moment, without fetching it.
    // ProjectRelatedPath() fills the member on demand, so the path can still be empty here.
    TraceAlways(withText(exitLine(member) + m_sProjectRelatedPath, result));
    return result;
}

// --- IDtmOnlineParameter ---

bool Main::CancelAction(const std::string& invokeId) {
    const std::string member = "IDtmOnlineParameter_CancelAction";
    TraceAlways(entryLine(member));
    // A cancel of an id that no running action carries cancels nothing: answering True would
    // tell the frame that something will end.
    const auto manager = KernelParameterManager();
    // A missing parameter manager takes the same way out as an unknown id, so the frame gets False
    // and not the error present() would raise. There is no release check: ending a running action
    // remains possible while the communication or the DTM is being released.
    if (!manager || !manager->CarriesAction(invokeId)) {
        TraceAlways(exitLine(member) + "no action runs under [" + invokeId + "] " + com::CStr(false));
        return false;
    }
    const bool result = present(m_objDtmOnlineParameter).CancelAction(invokeId);
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::DownloadRequest(const std::string& invokeId, const std::string& parameterPath) {
    const std::string member = "IDtmOnlineParameter_DownloadRequest";
    TraceAlways(entryLine(member));
    // Must come before present(): while either release flag is set the frame gets a plain False,
    // even if the view has already been dropped and present() would raise.
    if (refusedWhileReleasing(m_bPrepareToReleaseCommunicationInvoked, m_bReleasing, exitLine(member)))
        return false;
    const bool result = present(m_objDtmOnlineParameter).DownloadRequest(invokeId, parameterPath);
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::UploadRequest(const std::string& invokeId, const std::string& parameterPath) {
    const std::string member = "IDtmOnlineParameter_UploadRequest";
    // Spelled out instead of using entryLine() so that the invoke id appears, which lets the start
    // of an upload be matched with later lines that carry the same id.
    TraceAlways("HART DTM Main --> " + member + " [" + m_systemTag + "] InvokeId: [" + invokeId + "] ");
    if (refusedWhileReleasing(m_bPrepareToReleaseCommunicationInvoked, m_bReleasing, exitLine(member)))
        return false;
    const bool result = present(m_objDtmOnlineParameter).UploadRequest(invokeId, parameterPath);
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

// --- IDtmParameter ---

std::string Main::GetParameters(const std::string& parameterPath) {
    const std::string member = "IDtmParameter_GetParameters";
    TraceAlways(std::string(kMainInterfacesClassName) + " --> IDtmParameter_GetParameters --> Start");
    TraceAlways(entryLine(member));
    std::string result = present(m_objDtmParameter).GetParameters(parameterPath);
    TraceAlways(withText(exitLine(member), result));
    TraceAlways(std::string(kMainInterfacesClassName) + " --> IDtmParameter_GetParameters --> End");
    return result;
}

bool Main::SetParameters(const std::string& parameterPath, const std::string& xmlDocument) {
    const std::string member = "IDtmParameter_SetParameters";
    TraceAlways(withText(entryLine(member), xmlDocument));
    const bool result = present(m_objDtmParameter).SetParameters(parameterPath, xmlDocument);
    TraceAlways(exitLine(member) + com::CStr(result));
    TraceAlways(std::string(kMainInterfacesClassName) + " --> IDtmParameter_SetParameters --> " + xmlDocument);
    // The data set passed through the frame's SetParameters is no longer the frame's own.
    com::resumeNext([&] {
        // The raise ends inside resumeNext, so a missing manager only skips the flag; the kernel's
        // answer in result is still returned to the frame.
        if (!m_objParamMgr)
            com::raise(com::err::ObjectNotSet, kMainInterfacesClassName);
        // Reached whatever the kernel answered, since result is not tested. It is not reached when
        // present() or the kernel raised above, and the flag then keeps its value.
        m_objParamMgr->bIsBDMParam = false;
    });
    return result;
}

// --- IDtmDiagnosis ---

bool Main::Verify() {
    const std::string member = "IDtmDiagnosis_Verify";
    TraceAlways(entryLine(member));
    const bool result = present(m_objDtmDiagnosis).Verify();
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::InitCompare(const std::string& systemTag) {
    const std::string member = "IDtmDiagnosis_InitCompare";
    TraceAlways(entryLine(member) + systemTag);
    const bool result = present(m_objDtmDiagnosis).InitCompare(systemTag);
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

// The kernel has two Compare members without arguments: the offline one answers a bool, the online
// one a text. C++ cannot overload on the return type alone, so Main implements them under two
// names, while the trace keeps the interface names IDtmDiagnosis_Compare and
// IDtmOnlineDiagnosis_Compare.
bool Main::OfflineCompare() {
    const std::string member = "IDtmDiagnosis_Compare";
    TraceAlways(entryLine(member));
    const bool result = present(m_objDtmDiagnosis).Compare();
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::ReleaseCompare() {
    const std::string member = "IDtmDiagnosis_ReleaseCompare";
    TraceAlways(entryLine(member));
    const bool result = present(m_objDtmDiagnosis).ReleaseCompare();
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

// --- IDtmOnlineDiagnosis ---

std::string Main::OnlineCompare() {
    const std::string member = "IDtmOnlineDiagnosis_Compare";
    TraceAlways(entryLine(member));
    std::string result = present(m_objDtmOnlineDiagnosis).Compare();
    TraceAlways(withText(exitLine(member), result));
    return result;
}

std::string Main::GetDeviceStatus() {
    const std::string member = "IDtmOnlineDiagnosis_GetDeviceStatus";
    TraceAlways(entryLine(member));
    std::string result;
    // Announced, the release of the communication takes the connection away: a read started now
    // (from the frame's handler of a notice the release gave) would hold the release up until
    // the frame gives up waiting for it.
    const bool releasing = m_bPrepareToReleaseCommunicationInvoked || m_bReleasing;
    // Asks the parameter manager directly and not the kernel's online diagnosis view, so a
    // released DTM answers an empty text here instead of raising. The flag is also rewritten by
    // ReadParameter, WriteParameter and ExecuteFunction: if one of them runs in kernel state 5,
    // the flag becomes False and the next status read returns an empty text.
    if (m_bCommunicationIsSet && !releasing) {
        if (auto manager = KernelParameterManager())
            result = manager->GetDeviceStatus();
    }
    TraceAlways(withText(exitLine(member), result));
    return result;
}

// --- IDtmDocumentation, IDtmActiveXInformation ---

std::string Main::GetDocumentation(const std::string& functionCall) {
    const std::string member = "IDtmDocumentation_GetDocumentation";
    TraceAlways(entryLine(member));
    std::string result = present(m_objDtmDocumentation).GetDocumentation(functionCall);
    TraceAlways(withText(exitLine(member), result));
    return result;
}

std::string Main::GetActiveXGuid(const std::string& functionCall) {
    const std::string member = "IDtmActiveXInformation_GetActiveXGuid";
    TraceAlways(entryLine(member));
    // A page opened now (from inside a notice the release tells) would outlive the DTM.
    if (refusedWhileReleasing(false, m_bReleasing, exitLine(member)))
        return {};
    std::string result = present(m_objDtmActiveXInformation).GetActiveXGuid(functionCall);
    TraceAlways(withText(exitLine(member), result));
    return result;
}

std::string Main::GetActiveXProgId(const std::string& functionCall) {
    const std::string member = "IDtmActiveXInformation_GetActiveXProgId";
    TraceAlways(entryLine(member));
    // Follows the same rule as GetActiveXGuid, so that the two answers agree during a release:
    // both are empty, or both come from the kernel.
    if (refusedWhileReleasing(false, m_bReleasing, exitLine(member)))
        return {};
    std::string result = present(m_objDtmActiveXInformation).GetActiveXProgId(functionCall);
    TraceAlways(withText(exitLine(member), result));
    return result;
}

// --- IFdtEvents ---

void Main::OnChildParameterChanged(const std::string& systemTag) {
    const std::string member = "IFdtEvents_OnChildParameterChanged";
    TraceAlways("Main --> IFdtEvents_OnChildParameterChanged --> Start");
    TraceAlways(entryLine(member) + systemTag);
    // If present() or the kernel raises, the Start and entry lines stay without their exit and End
    // lines. In this group of events that gap in the trace marks the call that failed.
    present(m_objFdtEvents).OnChildParameterChanged(systemTag);
    TraceAlways(exitLine(member));
    TraceAlways("Main --> IFdtEvents_OnChildParameterChanged --> End");
}

void Main::OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) {
    const std::string member = "IFdtEvents_OnParameterChanged";
    TraceAlways("Main --> IFdtEvents_OnParameterChanged --> Start");
    TraceAlways(withText(entryLine(member) + systemTag, parameterDocument));
    present(m_objFdtEvents).OnParameterChanged(systemTag, parameterDocument);
    TraceAlways(exitLine(member));
    TraceAlways("Main --> IFdtEvents_OnParameterChanged --> End");
}

void Main::OnLockDataSet(const std::string& systemTag, const std::string& userName) {
    const std::string member = "IFdtEvents_OnLockDataSet";
    TraceAlways("Main --> IFdtEvents_OnLockDataSet --> Start");
    TraceAlways(entryLine(member) + systemTag + "-" + userName);
    present(m_objFdtEvents).OnLockDataSet(systemTag, userName);
    TraceAlways(exitLine(member));
    TraceAlways("Main --> IFdtEvents_OnLockDataSet --> End");
}

bool Main::OnUnlockDataSet(const std::string& systemTag, const std::string& userName) {
    const std::string member = "IFdtEvents_OnUnlockDataSet";
    TraceAlways("Main --> IFdtEvents_OnUnlockDataSet --> Start");
    TraceAlways(entryLine(member) + systemTag + "-" + userName);
    // The one event of the four that has an answer; the kernel's decision is passed back to the
    // frame unchanged.
    const bool result = present(m_objFdtEvents).OnUnlockDataSet(systemTag, userName);
    TraceAlways(exitLine(member) + com::CStr(result));
    TraceAlways("Main --> IFdtEvents_OnUnlockDataSet --> End");
    return result;
}

// --- IDtmImportExport ---

bool Main::Export(std::shared_ptr<fdt::Stream> stream) {
    const std::string member = "IDtmImportExport_Export";
    Trace(entryLine(member), ServiceType::debugSupport);
    bool result = false;
    // Errors are kept from the frame here, unlike in the forwarded members above: whatever is
    // raised inside, by the user level lookup, the manager or the stream helper, ends as False
    // with a "failed" line.
    const auto failure = com::trap([&] {
        // A null stream or an observer leaves result at False without raising and with nothing
        // written. Because userLevel() maps unknown numbers to observer, a user with an
        // unrecognised level cannot export either.
        if (stream && userLevel() > plinth::dtm_observer) {
            if (auto manager = KernelParameterManager()) {
                // The whole text is built before the stream is touched, so an export that raises
                // in the manager leaves the frame's stream unwritten.
                const std::string text = manager->Export();
                newStreamHelper()->StringToStream(text, stream);
                // Set only after the helper has returned; setting it earlier would report an
                // export whose writing had not finished.
                result = true;
            }
        }
        Trace(exitLine(member) + com::CStr(result), ServiceType::debugSupport);
    });
    if (failure) {
        Trace(exitLine(member) + "failed", ServiceType::debugSupport);
        return false;
    }
    return result;
}

bool Main::Import(std::shared_ptr<fdt::Stream> stream) {
    const std::string member = "IDtmImportExport_Import";
    TraceAlways(entryLine(member));
    bool result = false;
    const auto failure = com::trap([&] {
        // The same gate as in Export: without a stream, or for an observer, the stream is not read
        // and the data set stays as it was.
        if (stream && userLevel() > plinth::dtm_observer) {
            if (auto manager = KernelParameterManager()) {
                // Reads the stream completely before the manager is involved. If reading raises,
                // Import of the manager is not called and nothing of a partial document reaches
                // the data set.
                const std::string text = newStreamHelper()->StreamToString(stream);
                // Unlike Export, where finishing the write counts as success, the manager decides
                // here whether the document was accepted.
                result = manager->Import(text);
            }
        }
        Trace(exitLine(member) + com::CStr(result), ServiceType::debugSupport);
    });
    if (failure) {
        Trace(exitLine(member) + "failed", ServiceType::debugSupport);
        return false;
    }
    return result;
}

// --- IFdtCommunicationEvents ---

std::vector<std::shared_ptr<plinth::Communication>> Main::communicationKernelsHeld() const {
    // A copy: a frame that releases the DTM from inside a notice these answers lead to drops
    // the communication object while it still runs; the copy holds it until its call returns.
    return m_aCommunicationKernels;
}

void Main::OnConnectResponse(const std::string& invokeId, const std::string& response) {
    TraceAlways(withText("IFdtCommunicationEvents_OnConnectResponse ID=" + std::to_string(m_id) + " [" + invokeId + "]",
                         response));
    // The range-for keeps the returned vector alive for the whole loop, so a release that empties
    // the member during a call disturbs neither the iteration nor the object being called. Once
    // the member is empty the loop has no turns, and a late answer is dropped without an error.
    for (const auto& kernel : communicationKernelsHeld())
        if (kernel)
            kernel->OnConnectResponse(invokeId, response);
}

void Main::OnDisconnectResponse(const std::string& invokeId, const std::string& response) {
    TraceAlways(withText(
        "IFdtCommunicationEvents_OnDisconnectResponse ID=" + std::to_string(m_id) + " [" + invokeId + "]", response));
    for (const auto& kernel : communicationKernelsHeld())
        if (kernel)
            kernel->OnDisconnectResponse(invokeId, response);
}

void Main::OnTransactionResponse(const std::string& invokeId, const std::string& response) {
    // The answer may carry the join key, which no trace may show in the clear.
    if (auto manager = KernelParameterManager())
        manager->registerSecretsOf(invokeId, response);
    // Has to stay below registerSecretsOf: the full response is written here, and traced first it
    // would go out before the parameter manager had been told what in it is secret.
    TraceAlways(withText(
        "IFdtCommunicationEvents_OnTransactionResponse ID=" + std::to_string(m_id) + " [" + invokeId + "]", response));
    for (const auto& kernel : communicationKernelsHeld())
        if (kernel)
            kernel->OnTransactionResponse(invokeId, response);
}

void Main::OnAbort(const std::string& communicationReference) {
    // The communication kernels hear of the abort first, with the reference; the parameter manager
    // follows and gets no reference, since Abort() without arguments is not about one data access
    // client.
    for (const auto& kernel : communicationKernelsHeld())
        if (kernel)
            kernel->OnAbort(communicationReference);
    // Looked up after the loop and not before it, because handling the abort in a kernel may lead
    // to a release; the lookup then sees what is left.
    if (auto manager = KernelParameterManager())
        manager->Abort();
}

// --- IZEBDataAccess, IZEBDataAccessExtentA ---

std::string Main::Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) {
    const std::string member = "IZEBDataAccess_Connect";
    TraceAlways("HART DTM Main --> IZEBDataAccess_Connect ID=" + std::to_string(m_id) + " [" + m_systemTag + "] ");
    std::string result;
    // States 5 and above pass. In state 4 or below the client is not registered and gets an empty
    // reference, which is how it can tell that there is no connection.
    if (kernelState() > 4)
        result = requireParameterManager()->Connect(std::move(callback));
    TraceAlways(exitLine(member) + result);
    return result;
}

void Main::Disconnect(const std::string& reference) {
    const std::string member = "IZEBDataAccess_Disconnect";
    TraceAlways(entryLine(member) + reference);
    // Read once, so that both comparisons judge the same state. A missing manager is passed over
    // quietly here, as there is then no client entry left to remove.
    const long state = kernelState();
    if (state == kReady || state == kMainInterfacesCommunicationSet) {
        if (auto manager = KernelParameterManager())
            manager->Disconnect(reference);
    }
    TraceAlways(exitLine(member));
}

bool Main::ReadParameter(const std::string& reference, const std::string& invokeId,
                         const std::string& accessInformation) {
    const std::string member = "IZEBDataAccess_ReadParameter";
    TraceAlways(withText(entryLine(member), accessInformation));
    // Refreshes the member from the kernel instead of relying on its last value. In state 5, for
    // example, it becomes False, the request is answered False and nothing enters the record of
    // accepted requests.
    m_bCommunicationIsSet = kernelState() == kMainInterfacesCommunicationSet;
    bool result = false;
    if (m_bCommunicationIsSet)
        result = takeDataAccess(reference, invokeId, [&] {
            // Captures by reference, so it has to run before ReadParameter returns. take() uses it
            // for the acceptance itself; the separate end callback, which runs later, holds
            // copies.
            return requireParameterManager()->ReadParameter(reference, invokeId, accessInformation);
        });
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::WriteParameter(const std::string& reference, const std::string& invokeId,
                          const std::string& parameterAccess) {
    const std::string member = "IZEBDataAccess_WriteParameter";
    TraceAlways(withText(entryLine(member), parameterAccess));
    // Writing needs the same kernel state as reading, and refreshes the same shared flag.
    m_bCommunicationIsSet = kernelState() == kMainInterfacesCommunicationSet;
    bool result = false;
    if (m_bCommunicationIsSet)
        result = takeDataAccess(reference, invokeId, [&] {
            return requireParameterManager()->WriteParameter(reference, invokeId, parameterAccess);
        });
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::ExecuteFunction(const std::string& reference, const std::string& invokeId,
                           const std::string& functionAccess) {
    const std::string member = "IZEBDataAccess_ExecuteFunction";
    TraceAlways(withText(entryLine(member), functionAccess));
    // Functions follow the rule of ReadParameter and WriteParameter; all three also enter the
    // record under the one kind Access, so the record does not tell them apart.
    m_bCommunicationIsSet = kernelState() == kMainInterfacesCommunicationSet;
    bool result = false;
    if (m_bCommunicationIsSet)
        result = takeDataAccess(reference, invokeId, [&] {
            return requireParameterManager()->ExecuteFunction(reference, invokeId, functionAccess);
        });
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

std::string Main::AccessInformation(const std::string& reference) {
    const std::string member = "IZEBDataAccess_AccessInformation";
    TraceAlways(entryLine(member) + reference);
    std::string result;
    if (kernelState() > 4)
        result = requireParameterManager()->AccessInformation(reference);
    TraceAlways(withText(exitLine(member), result));
    return result;
}

void Main::Abort(const std::string& reference) {
    const std::string member = "IZEBDataAccess_Abort";
    TraceAlways(entryLine(member) + reference);
    // Ends the access of the one client named by the reference. In state 4 or below the call is
    // only traced.
    if (kernelState() > 4)
        requireParameterManager()->Abort(reference);
    TraceAlways(exitLine(member));
}

std::string Main::AccessExtendedInformation(const std::string& reference, int16_t manufacturerId,
                                            int16_t deviceTypeId) {
    const std::string member = "IZEBDataAccessExtentA_AccessExtendedInformation";
    // Both ids are signed 16-bit values, so a code from 0x8000 up shows as a negative number in
    // the trace: 0x8001 appears as -32767.
    TraceAlways(entryLine(member) + reference + " " + std::to_string(manufacturerId) + " " +
                std::to_string(deviceTypeId));
    std::string result;
    if (kernelState() > 4)
        result = requireParameterManager()->AccessExtendedInformation(reference, manufacturerId, deviceTypeId);
    TraceAlways(withText(exitLine(member), result));
    return result;
}

// --- IDtmSingleDataAccess ---

std::string Main::GetItemInfoList() {
    TraceAlways("HART DTM Main --> IDtmSingleDataAccess_GetItemInfoList ID=" + std::to_string(m_id) + " [" +
                m_systemTag + "] ");
    // Raises when the object has been released, whereas ReadRequest and WriteRequest answer False
    // in that case: this member has no False to give, and an empty list could be taken for a
    // device without items.
    std::string result = present(m_objSingleDataAccess).GetItemInfoList();
    TraceAlways(withText(exitLine("IDtmSingleDataAccess_GetItemInfoList"), result));
    return result;
}

// The request joins the kernel's record of accepted requests once the call accepted it; the
// record tells its end once (see plinth::AcceptedRequests).
bool Main::takeSingleDataAccess(plinth::AcceptedRequests::Kind kind, const std::string& invokeId,
                                const std::function<bool()>& call) {
    // The local pointer holds the kernel, and with it the record, for the whole of take(), even if
    // the call leads to a release. Without a kernel there is nothing to record the end, so the
    // request is refused before it is started.
    const auto kernel = DtmKernel();
    if (!kernel)
        return false;
    return kernel->Requests().take(
        kind, invokeId,
        [access = std::weak_ptr<SingleDataAccess>(m_objSingleDataAccess), invokeId](bool success) {
            // The callback holds the object weakly and the invoke id as a copy: the record may
            // keep it long after the caller's string is gone, and must not keep a released object
            // alive. If the object has gone, the end is told to nobody.
            if (const auto held = access.lock())
                held->EndRequest(invokeId, success);
        },
        call);
}

bool Main::takeDataAccess(const std::string& reference, const std::string& invokeId,
                          const std::function<bool()>& call) {
    const auto kernel = DtmKernel();
    const auto manager = KernelParameterManager();
    if (!kernel || !manager)
        return false;
    // Stays empty when the reference is unknown; the request still goes on, and the manager's own
    // call decides whether to accept it. The client is looked up now because by the time the
    // request ends the manager may no longer list it, or may be gone.
    std::weak_ptr<dataaccess::IZEBDataAccessCallback> client;
    if (manager->dataAccessClients()->Exists(reference))
        client = manager->dataAccessClients()->Item(reference);
    // The kernel owns the record and the record owns this callback, so a strong kernel pointer in
    // it would close a cycle and keep the kernel alive as long as the request is open. The manager
    // and the client are held weakly too, and the id is copied.
    return kernel->Requests().take(
        plinth::AcceptedRequests::Kind::Access, invokeId,
        [weakKernel = std::weak_ptr<plinth::PlinthDtmMain>(kernel),
         weakManager = std::weak_ptr<ParameterManager>(manager), client, invokeId](bool success) {
            if (const auto engine = weakManager.lock())
                engine->DropSingleDataAccessRequest(invokeId);
            // The client is told even when the engine let go of the request already (it was
            // ending it when the record ended it), from the loop like every end.
            const auto dtm = weakKernel.lock();
            // The notice can only travel through the kernel's TellClient. When the kernel is gone,
            // the engine has still dropped the request above, but no notice follows.
            if (!dtm)
                return;
            // The inner function takes copies of the client pointer, the id and the result,
            // because it may run after the end callback has returned and its captures are gone.
            dtm->TellClient("data access finished " + invokeId, [client, invokeId, success] {
                // Locked when the notice runs, not when it is queued, so a client that went away
                // in between is skipped. resumeNext keeps an error raised in the client out of the
                // loop that delivers the notices.
                if (const auto told = client.lock())
                    com::resumeNext([&] {
                        told->DTMStatus(0);
                        told->OnAccessFinished(invokeId, success);
                    });
            });
        },
        call);
}

bool Main::ReadRequest(const std::string& invokeId, const std::string& applicationId,
                       const std::string& itemInfoList) {
    const std::string member = "IDtmSingleDataAccess_ReadRequest";
    TraceAlways(withText("HART DTM Main --> " + member + " ID=" + std::to_string(m_id) + " [" + m_systemTag + "] ",
                         itemInfoList));
    // Comes before the release check and before take(), because the function given to take() uses
    // the pointer without testing it.
    if (!m_objSingleDataAccess) {
        const std::string line = "HART DTM Main : " + member + " [" + m_systemTag + "] failed, Interface not connected!";
        Trace(line, 6);
        TraceAlways(line);
        return false;
    }
    // Refused before take(), so the record never holds this request and SingleDataAccess gets no
    // EndRequest for it.
    if (refusedWhileReleasing(m_bPrepareToReleaseCommunicationInvoked, m_bReleasing, exitLine(member)))
        return false;
    // False from take() can mean that there was no kernel or that the call did not accept the
    // request. Once it was accepted, its end comes later through EndRequest, under the same invoke
    // id.
    const bool result = takeSingleDataAccess(plinth::AcceptedRequests::Kind::Read, invokeId, [&] {
        return m_objSingleDataAccess->ReadRequest(invokeId, applicationId, itemInfoList);
    });
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

bool Main::WriteRequest(const std::string& invokeId, const std::string& applicationId, const std::string& itemList) {
    const std::string member = "IDtmSingleDataAccess_WriteRequest";
    TraceAlways(
        withText("HART DTM Main --> " + member + " ID=" + std::to_string(m_id) + " [" + m_systemTag + "] ", itemList));
    // As in ReadRequest, a missing object gives False and a trace line, not an error; the write
    // function below relies on this test.
    if (!m_objSingleDataAccess) {
        const std::string line = "HART DTM Main : " + member + " [" + m_systemTag + "] failed, Interface not connected!";
        Trace(line, 6);
        TraceAlways(line);
        return false;
    }
    if (refusedWhileReleasing(m_bPrepareToReleaseCommunicationInvoked, m_bReleasing, exitLine(member)))
        return false;
    const bool result = takeSingleDataAccess(plinth::AcceptedRequests::Kind::Write, invokeId, [&] {
        return m_objSingleDataAccess->WriteRequest(invokeId, applicationId, itemList);
    });
    TraceAlways(exitLine(member) + com::CStr(result));
    return result;
}

// --- IGUISupport ---

std::string Main::UserName() { return requireFunctionManager()->UserName(); }

std::string Main::TextForUserLevel(long userLevel) {
    // Levels 1 to 3 are passed on as they are and any other number becomes 0, so 7 and -1 both ask
    // for the text of level 0. This matches userLevel(), which treats the same numbers as
    // observer.
    const long asked = (userLevel >= 1 && userLevel <= 3) ? userLevel : 0;
    return requireFunctionManager()->TextForUserLevel(asked);
}

// Translates the function manager's number into the kernel's enumeration. 0 and unknown numbers
// such as 9 fall to observer, the level at which Export and Import do nothing, so an unexpected
// value takes rights away instead of granting them.
plinth::DTMUserLevel Main::userLevel() {
    switch (requireFunctionManager()->userLevel()) {
    case 1: return plinth::dtm_operator;
    case 2: return plinth::dtm_maintenance;
    case 3: return plinth::dtm_planningEngineer;
    default: return plinth::dtm_observer;
    }
}

std::string Main::ProjectName() { return requireFunctionManager()->ProjectName(); }

std::string Main::ProjectRelatedPath() {
    // Fetched on first use and then kept: a later change of the path in the function manager is
    // not seen. An empty answer is not remembered as such, so the next call asks again.
    if (m_sProjectRelatedPath.empty())
        m_sProjectRelatedPath = requireFunctionManager()->ProjectRelatedPath();
    return m_sProjectRelatedPath;
}

// Comes from the parameter manager, while the user and project members around it are answered by
// the function manager.
std::shared_ptr<fdt::DtmDeviceType> Main::DeviceType() { return requireParameterManager()->deviceType(); }

void Main::ResetFunctions() {
    TraceAlways("HART DTM Main --> IGUISupport_ResetFunctions started");
    // The functions are reset before the command definitions. If this step raises, the definitions
    // stay as they were and the "ended" line is missing from the trace.
    requireFunctionManager()->ResetFunctions();
    requireParameterManager()->ResetCommandDefinitions();
    TraceAlways("HART DTM Main --> IGUISupport_ResetFunctions ended");
}

} // namespace PandevDtm
