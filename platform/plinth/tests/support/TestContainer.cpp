/*
 * Answers the frame's side of the container interfaces for a test, mostly with fixed or preset
 * answers. Each method first appends a line with its name and arguments to notices, so a test can
 * check which calls came and in what order. Only the data set lock has real logic behind it:
 * attach() joins the lock table, and LockDataSet() and UnlockDataSet() then act for the client it
 * got.
 */
#include "TestContainer.h"

namespace plinth::testing {

namespace {
// Spelled as Visual Basic prints a Boolean; the expected lines in tests must match this.
std::string flag(bool b) {
    return b ? "True" : "False";
}
} // namespace

void TestContainer::attach(const std::string& systemTag, const std::string& userName,
                           std::weak_ptr<fdt::IFdtEvents> dtm) {
    // Only the latest client is kept: a second attach() overwrites it without leaving the table
    // for the first one.
    client_ = locks_->Join(systemTag, userName, std::move(dtm));
}

bool TestContainer::LockDataSet(const std::string& systemTag) {
    notices.push_back("LockDataSet(" + systemTag + ")");
    // The lock is asked for the attached client, whatever tag is passed; the tag goes into the
    // notice only. Call attach() first, or the request goes out under client 0.
    return locks_->Lock(client_);
}

bool TestContainer::UnlockDataSet(const std::string& systemTag) {
    notices.push_back("UnlockDataSet(" + systemTag + ")");
    // The answer is true whether or not the client held the lock.
    locks_->Unlock(client_);
    return true;
}

bool TestContainer::SaveRequest(const std::string& systemTag) {
    notices.push_back("SaveRequest(" + systemTag + ")");
    // Nothing is saved here; a test sets saveAnswer to false to play a refused save.
    return saveAnswer;
}

void TestContainer::OnErrorMessage(const std::string& systemTag, const std::string& errorMessage) {
    notices.push_back("OnErrorMessage(" + systemTag + ", " + errorMessage + ")");
}

void TestContainer::OnProgress(const std::string& systemTag, const std::string& title, long percentage, bool show) {
    notices.push_back("OnProgress(" + systemTag + ", " + title + ", " + std::to_string(percentage) + ", " +
                      flag(show) + ")");
}

void TestContainer::OnOnlineStateChanged(const std::string& systemTag, long onlineState) {
    notices.push_back("OnOnlineStateChanged(" + systemTag + ", " + std::to_string(onlineState) + ")");
}

void TestContainer::OnFunctionChanged(const std::string& systemTag) {
    notices.push_back("OnFunctionChanged(" + systemTag + ")");
}

void TestContainer::OnUploadFinished(const std::string& invokeId, bool success) {
    notices.push_back("OnUploadFinished(" + invokeId + ", " + flag(success) + ")");
}

void TestContainer::OnDownloadFinished(const std::string& invokeId, bool success) {
    notices.push_back("OnDownloadFinished(" + invokeId + ", " + flag(success) + ")");
}

void TestContainer::OnInvokedFunctionFinished(const std::string& invokeId, bool success) {
    notices.push_back("OnInvokedFunctionFinished(" + invokeId + ", " + flag(success) + ")");
}

void TestContainer::OnPreparedToReleaseCommunication(const std::string& systemTag) {
    notices.push_back("OnPreparedToReleaseCommunication(" + systemTag + ")");
}

void TestContainer::OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) {
    notices.push_back("OnParameterChanged(" + systemTag + ", " + parameterDocument + ")");
}

bool TestContainer::OpenActiveXControlRequest(const std::string& systemTag, const std::string& functionCall) {
    notices.push_back("OpenActiveXControlRequest(" + systemTag + ", " + functionCall + ")");
    // Accepts without opening a control, so no control's completion follows.
    return true;
}

bool TestContainer::CloseActiveXControlRequest(const std::string& invokeId) {
    notices.push_back("CloseActiveXControlRequest(" + invokeId + ")");
    return true;
}

std::shared_ptr<com::Object> TestContainer::GetDtmForSystemTag(const std::string& systemTag) {
    notices.push_back("GetDtmForSystemTag(" + systemTag + ")");
    auto it = dtms.find(systemTag);
    // An unknown tag gives null, and find() keeps the lookup from adding an entry to dtms.
    return it == dtms.end() ? nullptr : it->second;
}

bool TestContainer::ReleaseDtmForSystemTag(const std::string& systemTag) {
    notices.push_back("ReleaseDtmForSystemTag(" + systemTag + ")");
    // The object stays in dtms, so the same tag can be asked for again after its release.
    return true;
}

bool TestContainer::AuditTrailBegin(const std::string& systemTag) {
    notices.push_back("AuditTrailBegin(" + systemTag + ")");
    return true;
}

void TestContainer::AuditTrailWrite(const std::string& systemTag, const std::string& document) {
    notices.push_back("AuditTrailWrite(" + systemTag + ", " + document + ")");
}

void TestContainer::AuditTrailEnd(const std::string& systemTag, bool success) {
    notices.push_back("AuditTrailEnd(" + systemTag + ", " + flag(success) + ")");
}

} // namespace plinth::testing
