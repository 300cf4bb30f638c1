#include "plinth/CommunicationState.h"

#include "com/ClassRegistry.h"
#include "plinth/Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace plinth {
namespace {

constexpr std::array<long, 7> kStates{dtmNoCommunication, dtmCommunicationSet, dtmGoingOnline,        dtmOnline,
                                      dtmGoingOffline,    dtmPrepareToRelease, dtmCommunicationZombie};

TEST(CommunicationStateTest, EachOperationRunsInItsAdmittedStatesOnly) {
    struct Case {
        const char* operation;
        std::vector<long> admitted;
    };
    const std::vector<Case> cases = {
        {"Initialize", {0, 1}},
        {"InitializeCommunication", {0, 1}},
        {"Connect", {1, 2, 4}},
        {"Disconnect", {2, 4, 6}},
        {"Transaction", {4}},
        {"Release", {0, 1, 7}},
        {"PrepareToRelease", {1, 2, 4, 5}},
        {"OnConnectResponse", {2, 4, 6}},
        {"OnDisconnectResponse", {4, 5, 6}},
        {"OnTransactionResponse", {4, 6}},
        {"Unknown", {}},
    };
    for (const auto& c : cases) {
        for (long state : kStates) {
            SCOPED_TRACE(std::string(c.operation) + " in " + CommunicationState::name(state));
            CommunicationState object;
            EXPECT_TRUE(object.SetState(state, "Test", ""));
            const bool expected = std::find(c.admitted.begin(), c.admitted.end(), state) != c.admitted.end();
            EXPECT_EQ(object.MayRun(c.operation), expected);
            EXPECT_EQ(object.State(), state) << "asking changes nothing";
            EXPECT_EQ(object.RefusalText(), expected
                                                ? ""
                                                : std::string(c.operation) + " is not allowed in communication state " +
                                                      CommunicationState::name(state));
        }
    }
}

TEST(CommunicationStateTest, SetStateAcceptsEveryValueAndAnAdmittedCallKeepsTheLastRefusal) {
    CommunicationState object;
    EXPECT_EQ(object.State(), dtmNoCommunication);
    EXPECT_FALSE(object.MayRun("Transaction"));
    EXPECT_TRUE(object.SetState(3, "Odd", ""));
    EXPECT_EQ(object.State(), 3);
    EXPECT_EQ(CommunicationState::name(3), "3");
    EXPECT_TRUE(object.SetState(dtmOnline, "ConnectDevice", ""));
    EXPECT_TRUE(object.MayRun("transaction")) << "names are matched without regard to case";
    EXPECT_EQ(object.RefusalText(), "Transaction is not allowed in communication state dtmNoCommunication");
}

TEST(CommunicationStateTest, CreateMakesTheRegisteredStateObject) {
    struct Refusing : CommunicationState {
        bool MayRun(std::string_view) override { return false; }
    };
    EXPECT_TRUE(CommunicationState::Create()) << "the framework's own when nothing is registered";

    auto& registry = com::ClassRegistry::instance();
    registerClasses(registry);
    EXPECT_TRUE(std::dynamic_pointer_cast<CommunicationState>(registry.create(CommunicationState::kClassId)));
    registry.add(CommunicationState::kProgId, CommunicationState::kClassId,
                 [] { return std::make_shared<Refusing>(); });
    EXPECT_FALSE(CommunicationState::Create()->MayRun("Initialize"));
}

} // namespace
} // namespace plinth
