/*
 * Sits between the DTMs and the base frame and lets a listener hear what a DTM tells, from inside
 * the DTM's own call. Notices that end something go out through tell() with a kind and a key, the
 * others through told() with the system tag and a short text. Ends and plain news reach the base
 * frame first, so a listener that calls the DTM back finds the frame's own handling done. A dialog
 * and a page request are told first, because the base's answer is what gets returned.
 */
#include "frame/soak/SequenceFrame.h"

namespace frame {

// Runs the listener before returning, so whatever it calls is nested in the DTM's notice; with no
// listener set the notice goes no further.
void SequenceFrame::tell(Notice::Kind kind, const std::string& key) {
    if (m_listener)
        m_listener(Notice{kind, key});
}

void SequenceFrame::OnUploadFinished(const std::string& invokeId, bool success) {
    FdtFrame::OnUploadFinished(invokeId, success);
    // The success flag is not handed on: a failed upload counts as an end just as a good one does.
    tell(Notice::Kind::UploadFinished, invokeId);
}

void SequenceFrame::OnDownloadFinished(const std::string& invokeId, bool success) {
    FdtFrame::OnDownloadFinished(invokeId, success);
    tell(Notice::Kind::DownloadFinished, invokeId);
}

void SequenceFrame::OnInvokedFunctionFinished(const std::string& invokeId, bool success) {
    FdtFrame::OnInvokedFunctionFinished(invokeId, success);
    tell(Notice::Kind::FunctionFinished, invokeId);
}

void SequenceFrame::OnPreparedToReleaseCommunication(const std::string& systemTag) {
    FdtFrame::OnPreparedToReleaseCommunication(systemTag);
    // The key here is a system tag, so a listener must look at the kind before it takes a key for
    // an invoke id.
    tell(Notice::Kind::PreparedToReleaseCommunication, systemTag);
}

void SequenceFrame::OnReadResponse(const std::string& invokeId, const std::string& itemList) {
    FdtFrame::OnReadResponse(invokeId, itemList);
    tell(Notice::Kind::ReadResponse, invokeId);
}

void SequenceFrame::OnWriteResponse(const std::string& invokeId, const std::string& itemList) {
    FdtFrame::OnWriteResponse(invokeId, itemList);
    tell(Notice::Kind::WriteResponse, invokeId);
}

void SequenceFrame::told(const std::string& systemTag, const std::string& what) {
    if (m_tagListener)
        m_tagListener(systemTag, what);
}

void SequenceFrame::OnErrorMessage(const std::string& systemTag, const std::string& errorMessage) {
    FdtFrame::OnErrorMessage(systemTag, errorMessage);
    told(systemTag, "error \"" + errorMessage + "\"");
}

void SequenceFrame::OnProgress(const std::string& systemTag, const std::string& title, long percentage, bool show) {
    FdtFrame::OnProgress(systemTag, title, percentage, show);
    told(systemTag, "progress " + std::to_string(percentage) + (show ? " %" : " % hidden"));
}

void SequenceFrame::OnOnlineStateChanged(const std::string& systemTag, long onlineState) {
    FdtFrame::OnOnlineStateChanged(systemTag, onlineState);
    told(systemTag, "online state " + std::to_string(onlineState));
}

void SequenceFrame::OnFunctionChanged(const std::string& systemTag) {
    FdtFrame::OnFunctionChanged(systemTag);
    told(systemTag, "functions changed");
}

void SequenceFrame::OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) {
    FdtFrame::OnParameterChanged(systemTag, parameterDocument);
    told(systemTag, "data set changed");
}

std::string SequenceFrame::UserDialog(const std::string& systemTag, const std::string& userMessage) {
    told(systemTag, "dialog");
    return FdtFrame::UserDialog(systemTag, userMessage);
}

bool SequenceFrame::OpenActiveXControlRequest(const std::string& systemTag, const std::string& functionCall) {
    told(systemTag, "page asked for");
    return FdtFrame::OpenActiveXControlRequest(systemTag, functionCall);
}

} // namespace frame
