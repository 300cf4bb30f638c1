/*
 * Answers whether an operation may run by finding its name in a fixed table and testing the
 * current state's bit in that row's mask. MayRun does this with the stored state and keeps a
 * sentence about the last refusal. SetState stores the new state without judging the transition,
 * so the right order of states rests with the caller.
 */
#include "plinth/CommunicationState.h"

#include "com/ClassRegistry.h"
#include "com/Strings.h"
#include "plinth/ResourceServer.h"

#include <algorithm>
#include <array>

namespace plinth {

namespace {

// Each state value is a bit position: dtmOnline, 4, gives 16.
constexpr unsigned bit(DtmCommunicationState s) { return 1u << static_cast<unsigned>(s); }

struct StateRow {
    std::string_view operation;
    unsigned admitted;
};

// Release, for example, admits 0, 1 and 7, the mask 1 + 2 + 128 = 131. The array size has to
// follow the number of rows.
constexpr std::array<StateRow, 10> kCommunicationStateTable{{
    {"Initialize", bit(dtmNoCommunication) | bit(dtmCommunicationSet)},
    {"InitializeCommunication", bit(dtmNoCommunication) | bit(dtmCommunicationSet)},
    {"Connect", bit(dtmCommunicationSet) | bit(dtmGoingOnline) | bit(dtmOnline)},
    {"Disconnect", bit(dtmGoingOnline) | bit(dtmOnline) | bit(dtmPrepareToRelease)},
    {"Transaction", bit(dtmOnline)},
    {"Release", bit(dtmNoCommunication) | bit(dtmCommunicationSet) | bit(dtmCommunicationZombie)},
    {"PrepareToRelease", bit(dtmCommunicationSet) | bit(dtmGoingOnline) | bit(dtmOnline) | bit(dtmGoingOffline)},
    {"OnConnectResponse", bit(dtmGoingOnline) | bit(dtmOnline) | bit(dtmPrepareToRelease)},
    {"OnDisconnectResponse", bit(dtmOnline) | bit(dtmGoingOffline) | bit(dtmPrepareToRelease)},
    {"OnTransactionResponse", bit(dtmOnline) | bit(dtmPrepareToRelease)},
}};

bool admitted(std::string_view operation, long state) {
    // Guards the shift below, since SetState takes any number and a negative or oversized shift is
    // undefined. The unnamed value 3 gets through, but no row has its bit, so it is refused as
    // well.
    if (state < 0 || state > dtmCommunicationZombie)
        return false;
    const auto row = std::find_if(kCommunicationStateTable.begin(), kCommunicationStateTable.end(),
                                  [&](const StateRow& r) { return com::equalsNoCase(r.operation, operation); });
    // An unknown operation leaves row at the end, which must be tested before row is dereferenced.
    return row != kCommunicationStateTable.end() && (row->admitted & (1u << static_cast<unsigned>(state))) != 0;
}

} // namespace

CommunicationState::CommunicationState() = default;
CommunicationState::~CommunicationState() = default;

std::shared_ptr<CommunicationState> CommunicationState::Create() {
    // The registry is asked at each call, so a replacement has to be registered before Create
    // runs.
    const auto& registry = com::ClassRegistry::instance();
    if (registry.contains(kProgId))
        return registry.createAs<CommunicationState>(kProgId);
    return std::make_shared<CommunicationState>();
}

bool CommunicationState::MayRun(std::string_view methodName) {
    if (admitted(methodName, m_state))
        return true;
    // Written on refusal only: after a later admitted call the text still describes the earlier
    // refusal.
    m_refusalText = std::string(methodName) + " is not allowed in communication state " + name(m_state);
    return false;
}

bool CommunicationState::SetState(long newState, std::string_view, std::string_view) {
    m_state = newState;
    return true;
}

std::string CommunicationState::name(long state) {
    switch (state) {
    case dtmNoCommunication: return "dtmNoCommunication";
    case dtmCommunicationSet: return "dtmCommunicationSet";
    case dtmGoingOnline: return "dtmGoingOnline";
    case dtmOnline: return "dtmOnline";
    case dtmGoingOffline: return "dtmGoingOffline";
    case dtmPrepareToRelease: return "dtmPrepareToRelease";
    case dtmCommunicationZombie: return "dtmCommunicationZombie";
    default: return std::to_string(state);
    }
}

} // namespace plinth
