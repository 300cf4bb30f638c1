#include "frame/soak/SequenceFrame.h"

namespace frame {

void SequenceFrame::tell(Notice::Kind kind, const std::string& key) {
    if (m_listener)
        m_listener(Notice{kind, key});
}

void SequenceFrame::OnUploadFinished(const std::string& invokeId, bool success) {
    FdtFrame::OnUploadFinished(invokeId, success);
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

} // namespace frame
