#pragma once

#include "com/Object.h"

#include <memory>
#include <string>
#include <string_view>

namespace plinth {

class ResourceServer;

// The states of a communication kernel's connection to its parent channel (State's values).
enum DtmCommunicationState : long {
    dtmNoCommunication = 0,     // no parent channel
    dtmCommunicationSet = 1,    // the frame set the parent channel; not connected
    dtmGoingOnline = 2,         // a connect request is on its way
    dtmOnline = 4,              // connected
    dtmGoingOffline = 5,        // a disconnect request is on its way
    dtmPrepareToRelease = 6,    // the release waits for an answer
    dtmCommunicationZombie = 7, // prepared to be released
};

// The communication state of one communication kernel and its rules: which of the kernel's
// operations may run in the current state. The kernel asks MayRun before an operation and tells
// every transition with SetState, which always accepts. Made through the class registry
// (Create), so a host or a test can put a state object of its own in its place.
//
//   operation                                   admitted in states
//   Initialize, InitializeCommunication         0, 1
//   Connect                                     1, 2, 4
//   Disconnect                                  2, 4, 6
//   Transaction                                 4
//   Release                                     0, 1, 7
//   PrepareToRelease                            1, 2, 4, 5
//   OnConnectResponse                           2, 4, 6
//   OnDisconnectResponse                        4, 5, 6
//   OnTransactionResponse                       4, 6
//
// An operation the table does not name is refused in every state.
class CommunicationState : public com::Object {
public:
    static constexpr const char* kProgId = "PlinthDtm.CommunicationState";
    static constexpr const char* kClassId = "{1C203B1A-EC53-445C-B888-F149E29570A5}";

    CommunicationState();
    ~CommunicationState() override;

    // The state object registered under kProgId, or this one when the registry has none.
    static std::shared_ptr<CommunicationState> Create();

    virtual long State() const { return m_state; }
    // False when the table does not admit the operation now; RefusalText then says why.
    virtual bool MayRun(std::string_view methodName);
    // Always True. methodName names the caller; reason is for diagnosis only.
    virtual bool SetState(long newState, std::string_view methodName, std::string_view reason);
    // "<operation> is not allowed in communication state <state name>" of the last refusal.
    virtual std::string RefusalText() const { return m_refusalText; }

    const std::shared_ptr<plinth::ResourceServer>& ResourceServer() const { return m_resourceServer; }
    void ResourceServer(std::shared_ptr<plinth::ResourceServer> server) { m_resourceServer = std::move(server); }

    // "dtmOnline" and so on; the number as text for a value that names no state.
    static std::string name(long state);

private:
    long m_state = dtmNoCommunication;
    std::string m_refusalText;
    std::shared_ptr<plinth::ResourceServer> m_resourceServer;
};

} // namespace plinth
