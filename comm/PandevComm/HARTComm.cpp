#include "PandevComm/HARTComm.h"

#include "com/Strings.h"

namespace PandevComm {

void HARTComm::TraceOptions(bool traceFlag, const std::string& filename) {
    m_bTrace = traceFlag;
    // The dots of the file name only: a folder renamed the same way would not exist, and every
    // entry would be lost.
    const auto folderEnd = filename.find_last_of("\\/");
    const std::size_t nameStart = folderEnd == std::string::npos ? 0 : folderEnd + 1;
    m_sTraceFile = filename.substr(0, nameStart) + com::Replace(filename.substr(nameStart), ".", "comm.");
}

void HARTComm::Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> cacheManager,
                          std::shared_ptr<plinth::UserMessageService> messageHandler,
                          std::weak_ptr<plinth::PlinthDtmMain> plinthDtmEvents) {
    m_sSystemTag = systemTag;
    m_objCacheManager = std::move(cacheManager);
    m_objMessageHandler = std::move(messageHandler);
    m_objKernel = std::move(plinthDtmEvents);
}

void HARTComm::InitializeCommunication(std::weak_ptr<fdt::IFdtCommunication> communication,
                                       std::weak_ptr<fdt::IFdtContainer> containerEvents) {
    m_objParentCommunication = std::move(communication);
    m_objContainerEvents = std::move(containerEvents);
}

bool HARTComm::Connect(std::weak_ptr<fdt::IFdtCommunicationEvents>, std::weak_ptr<plinth::IBaseCommunicationCallback>,
                       const std::string&, const std::string&, const std::string&) {
    return false;
}

bool HARTComm::Disconnect(const std::string&, std::weak_ptr<plinth::IBaseCommunicationCallback>, const std::string&) {
    return false;
}

bool HARTComm::Transaction(const std::string&, std::weak_ptr<plinth::IBaseCommunicationCallback>, const std::string&,
                           const std::string&) {
    return false;
}

void HARTComm::Abort() {}

void HARTComm::OnConnectResponse(const std::string&, const std::string&) {}

void HARTComm::OnDisconnectResponse(const std::string&, const std::string&) {}

void HARTComm::OnTransactionResponse(const std::string&, const std::string&) {}

void HARTComm::OnAbort(const std::string&) {}

bool HARTComm::Release() {
    m_objParentCommunication.reset();
    m_objContainerEvents.reset();
    return true;
}

bool HARTComm::PrepareToRelease() { return true; }

bool HARTComm::HasPendingRequests() { return false; }

long HARTComm::State() { return m_objParentCommunication.expired() ? dtmNoCommunication : dtmCommunicationSet; }

std::string HARTComm::SupportedProtocol() { return HartProtocolId; }

void HARTComm::OnVerifyConnection(bool& connectionIsValid) { connectionIsValid = false; }

} // namespace PandevComm
