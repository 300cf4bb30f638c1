// The FDT views of the kernel: each call is checked against the state and handed to the
// customised object that owns it.
#include "plinth/PlinthDtmMain.h"

#include "com/ClassRegistry.h"
#include "com/Object.h"
#include "fdt/IFdtContainer.h"
#include "fdt/IFdtTopology.h"
#include "os/Debugger.h"
#include "plinth/FunctionCall.h"
#include "plinth/IDtmCustomizedFunctions.h"
#include "plinth/IDtmCustomizedParameter.h"
#include "plinth/IDtmCustomizedTypes.h"

namespace plinth {

bool PlinthDtmMain::InvokeFunctionRequest(const std::string& invokeId, const std::string& functionCall) {
    if (!admit(KernelOperation::InvokeFunctionRequest) || !carriable(invokeId, KernelOperation::InvokeFunctionRequest))
        return false;
    const auto functionId = FunctionIdOf(functionCall, *schemaCache_);
    if (!functionId)
        return false;
    return requests_.take(
        AcceptedRequests::Kind::Function, invokeId,
        [this, invokeId](bool success) {
            tell("function request finished " + invokeId, [invokeId, success](fdt::IFdtContainer& container) {
                container.OnInvokedFunctionFinished(invokeId, success);
            });
        },
        [&] { return functions()->InvokeFunctionRequest(invokeId, *functionId); });
}

std::string PlinthDtmMain::GetInformation(const std::string&) {
    if (!admit(KernelOperation::GetInformation))
        return {};
    return types()->GetInformation();
}

bool PlinthDtmMain::CancelAction(const std::string& invokeId) {
    if (!admit(KernelOperation::CancelAction))
        return false;
    // The frame was told the end of the action or of the function that ran it (the release of
    // the communication ended it), or was refused it: nothing it could cancel runs under the id.
    if (requests_.over(AcceptedRequests::Kind::Upload, invokeId) ||
        requests_.over(AcceptedRequests::Kind::Download, invokeId) ||
        requests_.over(AcceptedRequests::Kind::Function, invokeId)) {
        os::Debugger::output("PlinthDtmMain: CancelAction of the ended action [" + invokeId + "] refused [" +
                             systemTag_ + "]");
        return false;
    }
    return parameter()->CancelOnline(invokeId);
}

bool PlinthDtmMain::DownloadRequest(const std::string& invokeId, const std::string& parameterPath) {
    if (!admit(KernelOperation::DownloadRequest) || !carriable(invokeId, KernelOperation::DownloadRequest))
        return false;
    return requests_.take(
        AcceptedRequests::Kind::Download, invokeId,
        [this, invokeId](bool success) {
            tell("download finished " + invokeId, [invokeId, success](fdt::IFdtContainer& container) {
                container.OnDownloadFinished(invokeId, success);
            });
        },
        [&] { return parameter()->Download(parameterPath, invokeId); });
}

bool PlinthDtmMain::UploadRequest(const std::string& invokeId, const std::string& parameterPath) {
    if (!admit(KernelOperation::UploadRequest) || !carriable(invokeId, KernelOperation::UploadRequest))
        return false;
    return requests_.take(
        AcceptedRequests::Kind::Upload, invokeId,
        [this, invokeId](bool success) {
            tell("upload finished " + invokeId, [invokeId, success](fdt::IFdtContainer& container) {
                container.OnUploadFinished(invokeId, success);
            });
        },
        [&] { return parameter()->Upload(parameterPath, invokeId); });
}

std::string PlinthDtmMain::GetParameters(const std::string& parameterPath) {
    if (!admit(KernelOperation::GetParameters))
        return {};
    return parameter()->GetParameters(systemTag_, parameterPath);
}

bool PlinthDtmMain::SetParameters(const std::string& parameterPath, const std::string& xmlDocument) {
    if (!admit(KernelOperation::SetParameters))
        return false;
    const bool accepted = parameter()->SetParameters(systemTag_, parameterPath, xmlDocument);
    if (accepted)
        ParameterChanged.raise();
    return accepted;
}

bool PlinthDtmMain::Verify() {
    if (!admit(KernelOperation::Verify))
        return false;
    return parameter()->Verify();
}

bool PlinthDtmMain::InitCompare(const std::string& systemTag) {
    if (!admit(KernelOperation::OfflineCompare))
        return false;
    releaseComparedDtm();
    auto topology = std::dynamic_pointer_cast<fdt::IFdtTopology>(container_.lock());
    if (!topology)
        return false;
    auto other = topology->GetDtmForSystemTag(systemTag);
    if (!other)
        return false;
    compareTag_ = systemTag;
    if (auto parameters = std::dynamic_pointer_cast<fdt::IDtmParameter>(other))
        compareDocument_ = parameters->GetParameters("");
    if (compareDocument_.empty()) {
        releaseComparedDtm();
        return false;
    }
    return true;
}

bool PlinthDtmMain::OfflineCompare() {
    if (!admit(KernelOperation::OfflineCompare) || compareDocument_.empty())
        return false;
    return parameter()->Compare(compareDocument_);
}

bool PlinthDtmMain::ReleaseCompare() {
    if (!admit(KernelOperation::OfflineCompare) || compareTag_.empty())
        return false;
    releaseComparedDtm();
    return true;
}

void PlinthDtmMain::releaseComparedDtm() {
    if (compareTag_.empty())
        return;
    if (auto topology = std::dynamic_pointer_cast<fdt::IFdtTopology>(container_.lock()))
        topology->ReleaseDtmForSystemTag(compareTag_);
    compareTag_.clear();
    compareDocument_.clear();
}

std::string PlinthDtmMain::OnlineCompare() {
    if (!admit(KernelOperation::OnlineCompare))
        return {};
    return parameter()->CompareOnline();
}

std::string PlinthDtmMain::GetDocumentation(const std::string& functionCall) {
    if (!admit(KernelOperation::GetDocumentation))
        return {};
    return parameter()->GetDocumentation(functionCall);
}

std::string PlinthDtmMain::GetActiveXProgId(const std::string& functionCall) {
    if (!admit(KernelOperation::ActiveXInformation))
        return {};
    const auto functionId = FunctionIdOf(functionCall, *schemaCache_);
    if (!functionId)
        return {};
    return functions()->ActiveXProgIdForId(*functionId);
}

std::string PlinthDtmMain::GetActiveXGuid(const std::string& functionCall) {
    const std::string progId = GetActiveXProgId(functionCall);
    return progId.empty() ? std::string() : com::ClassRegistry::instance().classIdOf(progId);
}

// --- IFdtEvents: what the frame tells about this instance ---

void PlinthDtmMain::OnChildParameterChanged(const std::string&) {
    // A device DTM has no child instances.
}

void PlinthDtmMain::OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) {
    if (systemTag != systemTag_ || !admit(KernelOperation::ParameterChangedByFrame))
        return;
    parameter()->SetChangedParameters(systemTag_, "", parameterDocument);
    ParameterChanged.raise();
}

void PlinthDtmMain::OnLockDataSet(const std::string& systemTag, const std::string& userName) {
    if (systemTag != systemTag_ || holdsLock_)
        return;
    dataSetLocked_ = true;
    LockDataSet.raise(userName);
}

bool PlinthDtmMain::OnUnlockDataSet(const std::string& systemTag, const std::string& userName) {
    if (systemTag != systemTag_)
        return false;
    dataSetLocked_ = false;
    UnlockDataSet.raise(userName);
    return true;
}

} // namespace plinth
