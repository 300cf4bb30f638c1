#pragma once
// The DTM's HART communication kernel. For now it speaks the HART protocol only by name: it
// takes part in the kernel's life cycle and keeps its trace options, but sends no request, so
// no online action is possible through it yet.

#include "com/Object.h"
#include "plinth/Communication.h"

#include <memory>
#include <string>

namespace PandevComm {

class HARTComm : public com::Object, public plinth::Communication {
public:
    static constexpr const char* ProgId = "PandevComm.HARTComm";
    static constexpr const char* ClassId = "{49452E72-2FF1-45BC-A45D-723F10E3C482}";
    // The FDT HART protocol id, without braces.
    static constexpr const char* HartProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";

    // Values of State.
    enum CommunicationState : long { dtmNoCommunication = 0, dtmCommunicationSet = 1 };

    // The communication trace switch, and the trace file with every "." of its name replaced by
    // "comm." (so the DTM's own trace file and the communication trace file never collide).
    void TraceOptions(bool traceFlag, const std::string& filename);
    bool traceEnabled() const { return m_bTrace; }
    const std::string& traceFile() const { return m_sTraceFile; }
    const std::string& systemTag() const { return m_sSystemTag; }

    // --- Communication ---
    void Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> cacheManager,
                    std::shared_ptr<plinth::UserMessageService> messageHandler,
                    std::weak_ptr<plinth::PlinthDtmMain> plinthDtmEvents) override;
    void InitializeCommunication(std::weak_ptr<fdt::IFdtCommunication> communication,
                                 std::weak_ptr<fdt::IFdtContainer> containerEvents) override;
    // Requests are refused: nothing is sent to the parent channel.
    bool Connect(std::weak_ptr<fdt::IFdtCommunicationEvents> fdtCallback,
                 std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                 const std::string& protocolId, const std::string& connectRequest) override;
    bool Disconnect(const std::string& communicationReference,
                    std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass,
                    const std::string& invokeId) override;
    bool Transaction(const std::string& communicationReference,
                     std::weak_ptr<plinth::IBaseCommunicationCallback> callbackClass, const std::string& invokeId,
                     const std::string& fieldbusFrame) override;
    void Abort() override;
    // Answers to requests never sent: ignored.
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override;
    void OnAbort(const std::string& communicationReference) override;
    bool Release() override;
    bool PrepareToRelease() override;
    bool HasPendingRequests() override;
    // Communication set while the frame's channel is there: a channel the frame let go counts
    // as none.
    long State() override;
    std::string SupportedProtocol() override;
    void OnVerifyConnection(bool& connectionIsValid) override;

private:
    bool m_bTrace = false;
    std::string m_sTraceFile;
    std::string m_sSystemTag;
    std::shared_ptr<xml::SchemaCache> m_objCacheManager;
    std::shared_ptr<plinth::UserMessageService> m_objMessageHandler;
    // The kernel, the frame's channel and container: all refer back up, so all are weak.
    std::weak_ptr<plinth::PlinthDtmMain> m_objKernel;
    std::weak_ptr<fdt::IFdtCommunication> m_objParentCommunication;
    std::weak_ptr<fdt::IFdtContainer> m_objContainerEvents;
};

} // namespace PandevComm
