#pragma once

#include "frame/host/FdtFrame.h"

#include <functional>
#include <string>

namespace frame {

// The stand-in frame of the random call sequences: the frame as it is, that also hands each of
// the DTMs' notices that end something to a listener before it goes on, so that a listener can
// count them and call the DTM back from inside them, as a frame's handlers do.
class SequenceFrame : public FdtFrame {
public:
    struct Notice {
        enum class Kind { UploadFinished, DownloadFinished, FunctionFinished, ReadResponse, WriteResponse,
                          PreparedToReleaseCommunication, AccessFinished };
        Kind kind = Kind::UploadFinished;
        // The invoke id; for PreparedToReleaseCommunication the system tag.
        std::string key;
    };
    using Listener = std::function<void(const Notice&)>;
    // Every other notice a DTM gives its frame under its system tag (an error, progress, the
    // online state, changed functions or data set, a dialog, a page it asks for), named.
    using TagListener = std::function<void(const std::string& systemTag, const std::string& what)>;

    using FdtFrame::FdtFrame;

    void listen(Listener listener) { m_listener = std::move(listener); }
    void listenToTags(TagListener listener) { m_tagListener = std::move(listener); }
    // Hands a notice that came another way (a data access client's) to the listener.
    void tell(Notice::Kind kind, const std::string& key);

    void OnUploadFinished(const std::string& invokeId, bool success) override;
    void OnDownloadFinished(const std::string& invokeId, bool success) override;
    void OnInvokedFunctionFinished(const std::string& invokeId, bool success) override;
    void OnPreparedToReleaseCommunication(const std::string& systemTag) override;
    void OnReadResponse(const std::string& invokeId, const std::string& itemList) override;
    void OnWriteResponse(const std::string& invokeId, const std::string& itemList) override;

    void OnErrorMessage(const std::string& systemTag, const std::string& errorMessage) override;
    void OnProgress(const std::string& systemTag, const std::string& title, long percentage, bool show) override;
    void OnOnlineStateChanged(const std::string& systemTag, long onlineState) override;
    void OnFunctionChanged(const std::string& systemTag) override;
    void OnParameterChanged(const std::string& systemTag, const std::string& parameterDocument) override;
    std::string UserDialog(const std::string& systemTag, const std::string& userMessage) override;
    bool OpenActiveXControlRequest(const std::string& systemTag, const std::string& functionCall) override;

private:
    void told(const std::string& systemTag, const std::string& what);

    Listener m_listener;
    TagListener m_tagListener;
};

} // namespace frame
