// Control support, the message handler and the audit-trail sink: the kernel's side of the
// pages and of the DTM's own objects, passed on to the frame.
#include "plinth/PlinthDtmMain.h"

#include "fdt/IFdtActiveX.h"
#include "fdt/IFdtContainer.h"
#include "os/Debugger.h"

namespace plinth {

// --- control support ---

void PlinthDtmMain::ControlOpened(const std::string& invokeId) { openControls_.insert(invokeId); }

void PlinthDtmMain::CloseRequest(const std::string& invokeId) {
    if (auto activeX = std::dynamic_pointer_cast<fdt::IFdtActiveX>(container_.lock()))
        activeX->CloseActiveXControlRequest(invokeId);
}

void PlinthDtmMain::ControlReleased(const std::string& invokeId) { openControls_.erase(invokeId); }

bool PlinthDtmMain::SaveRequest() {
    if (!admit(KernelOperation::SaveRequest))
        return false;
    auto container = container_.lock();
    return container && container->SaveRequest(systemTag_);
}

bool PlinthDtmMain::LockRequest() {
    if (!admit(KernelOperation::LockRequest))
        return false;
    if (holdsLock_)
        return true;
    auto container = container_.lock();
    // Without a frame there is no other client that could hold the data set.
    holdsLock_ = !container || container->LockDataSet(systemTag_);
    dataSetLocked_ = !holdsLock_;
    return holdsLock_;
}

void PlinthDtmMain::UnlockRequest() {
    if (!holdsLock_)
        return;
    holdsLock_ = false;
    if (auto container = container_.lock())
        container->UnlockDataSet(systemTag_);
}

// --- message handler ---

namespace {
// Messages that arrive when the frame is gone still show up in the debugger output.
void lost(const std::string& what) { os::Debugger::output("PlinthDtmMain: no frame for " + what); }
} // namespace

// Once released, the DTM tells its frame nothing more: whatever of it still runs (its parameter
// object kept by a page the frame did not close) is no longer the frame's concern, and the frame
// may host another DTM under the tag by now.
std::shared_ptr<fdt::IFdtContainer> PlinthDtmMain::frameToTell(std::string_view what, const std::string& systemTag,
                                                               std::string_view text) const {
    const bool released = machine_.state() == KernelState::Released;
    auto container = released ? nullptr : container_.lock();
    if (!container)
        lost(std::string(what) + " [" + systemTag + "]" + (text.empty() ? "" : " ") + std::string(text) +
             (released ? " after the release" : ""));
    return container;
}

void PlinthDtmMain::OnPersistentData(const std::string& systemTag, const std::string& document) {
    if (auto container = frameToTell("changed data set", systemTag))
        container->OnParameterChanged(systemTag, document);
}

void PlinthDtmMain::OnErrorMessage(const std::string& systemTag, const std::string& text) {
    if (auto container = frameToTell("error message", systemTag, text))
        container->OnErrorMessage(systemTag, text);
}

void PlinthDtmMain::OnProgress(const std::string& systemTag, const std::string& title, long percent, bool show) {
    if (auto container = frameToTell("progress", systemTag))
        container->OnProgress(systemTag, title, percent, show);
}

// An upload or download the frame invoked as a function also reports the action it ran, while
// the function is carried; every other end goes by the record.
void PlinthDtmMain::OnUploadFinished(const std::string& invokeId, bool success) {
    const auto told = [this, invokeId, success] {
        tell("upload finished " + invokeId,
             [invokeId, success](fdt::IFdtContainer& container) { container.OnUploadFinished(invokeId, success); });
    };
    if (!requests_.carries(AcceptedRequests::Kind::Upload, invokeId) &&
        requests_.accepted(AcceptedRequests::Kind::Function, invokeId)) {
        told();
        return;
    }
    requests_.end(AcceptedRequests::Kind::Upload, invokeId, told);
}

void PlinthDtmMain::OnDownloadFinished(const std::string& invokeId, bool success) {
    const auto told = [this, invokeId, success] {
        tell("download finished " + invokeId,
             [invokeId, success](fdt::IFdtContainer& container) { container.OnDownloadFinished(invokeId, success); });
    };
    if (!requests_.carries(AcceptedRequests::Kind::Download, invokeId) &&
        requests_.accepted(AcceptedRequests::Kind::Function, invokeId)) {
        told();
        return;
    }
    requests_.end(AcceptedRequests::Kind::Download, invokeId, told);
}

void PlinthDtmMain::OnFunctionsChanged(const std::string& systemTag) {
    if (auto container = frameToTell("functions changed", systemTag))
        container->OnFunctionChanged(systemTag);
}

void PlinthDtmMain::OnOpenFunction(const std::string& systemTag, const std::string& functionCall) {
    if (auto activeX = std::dynamic_pointer_cast<fdt::IFdtActiveX>(frameToTell("open function", systemTag)))
        activeX->OpenActiveXControlRequest(systemTag, functionCall);
}

void PlinthDtmMain::OnOnlineStateChanged(const std::string& systemTag, long onlineState) {
    if (auto container = frameToTell("online state", systemTag))
        container->OnOnlineStateChanged(systemTag, onlineState);
}

void PlinthDtmMain::OnFunctionRequestFinished(const std::string& invokeId, bool success) {
    requests_.end(AcceptedRequests::Kind::Function, invokeId, [this, invokeId, success] {
        tell("function request finished " + invokeId, [invokeId, success](fdt::IFdtContainer& container) {
            container.OnInvokedFunctionFinished(invokeId, success);
        });
    });
}

void PlinthDtmMain::EndAcceptedRequests() {
    if (const auto ended = requests_.endAll())
        os::Debugger::output("PlinthDtmMain: " + std::to_string(ended) + " accepted requests ended False [" +
                             systemTag_ + "]");
}

void PlinthDtmMain::OnPreparedToReleaseCommunication(const std::string& systemTag) {
    // Released, the communication carries nothing more: the frame hears the end of every request
    // before it hears the release is prepared.
    EndAcceptedRequests();
    preparedToReleaseOwed_ = false;
    tell("prepared to release communication [" + systemTag + "]",
         [systemTag](fdt::IFdtContainer& container) { container.OnPreparedToReleaseCommunication(systemTag); });
}

// The ends of requests and of the communication's release go out from the message loop.
void PlinthDtmMain::TellClient(std::string what, std::function<void()> notice) {
    if (machine_.state() == KernelState::Released) {
        lost(what + " after the release");
        return;
    }
    notices_->post(std::move(notice));
}

void PlinthDtmMain::tell(std::string what, std::function<void(fdt::IFdtContainer&)> notice) {
    if (machine_.state() == KernelState::Released) {
        lost(what + " after the release");
        return;
    }
    notices_->post([container = container_, what = std::move(what), notice = std::move(notice)] {
        if (const auto frame = container.lock())
            notice(*frame);
        else
            lost(what);
    });
}

// --- audit trail ---

bool PlinthDtmMain::AuditTrailBegin(const std::string& systemTag) {
    auto sink = std::dynamic_pointer_cast<AuditTrailSink>(frameToTell("audit trail", systemTag));
    return sink && sink->AuditTrailBegin(systemTag);
}

void PlinthDtmMain::AuditTrailWrite(const std::string& systemTag, const std::string& document) {
    if (auto sink = std::dynamic_pointer_cast<AuditTrailSink>(frameToTell("audit trail", systemTag)))
        sink->AuditTrailWrite(systemTag, document);
}

void PlinthDtmMain::AuditTrailEnd(const std::string& systemTag, bool success) {
    if (auto sink = std::dynamic_pointer_cast<AuditTrailSink>(frameToTell("audit trail", systemTag)))
        sink->AuditTrailEnd(systemTag, success);
}

} // namespace plinth
