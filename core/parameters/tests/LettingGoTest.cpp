// The engine always lets go: a request still queued when the connection ends is ended as failed
// and reported, and the frame's release goes through after any failed action. No wire delay, so
// that answers and deferred deliveries race as closely as they can.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;

class LettingGo : public OnlineEngineTest {
protected:
    void SetUp() override {
        OnlineEngineTest::SetUp();
        m_wireDelayMs = 0;
    }
    // One command as a page sends it alone, under its own confirmation id.
    std::string commandFrame(int16_t command, int32_t confirmationId) const {
        return m_manager->CommandGenerator()->GenericCommandFrameDocument(command, "0", PandevCommand::fdt_only, false,
                                                                          0, false, true, confirmationId);
    }
    void closeAndExpectReleased() {
        const auto from = logSize();
        EXPECT_TRUE(m_frame->CloseDtm("HART-1", false));
        expectInOrder({"Closed [HART-1]"}, from);
        EXPECT_EQ(linesWith("refused", from), 0) << logText();
    }
};

// A page sends a pair of commands (a range command and the 15 that reads the range back); the
// device refuses the first, so the engine ends the connection while the second still waits.
TEST_F(LettingGo, ARequestLeftQueuedWhenTheConnectionEndsIsFailedAndTheReleaseGoesThrough) {
    for (const int16_t refused : {int16_t{37}, int16_t{36}}) {
        SCOPED_TRACE("command " + std::to_string(refused) + " refused");
        frame::SimulatedHartProfile profile;
        profile.notImplemented = {static_cast<uint16_t>(refused)};
        uploadAndStayConnected(profile);
        const auto from = logSize();
        m_manager->SendGenericCommand(commandFrame(refused, 1910), EmptyVariablesDocument(), "");
        m_manager->SendGenericCommand(commandFrame(15, 1911), EmptyVariablesDocument(), "");
        waitUntilIdle();
        expectInOrder({"UserDefinedCommandFinished 1910: False", "UserDefinedCommandFinished 1911"}, from);
        EXPECT_EQ(linesWith("UserDefinedCommandFinished 1910", from), 1);
        EXPECT_EQ(linesWith("UserDefinedCommandFinished 1911", from), 1) << "the second one ends once";
        // When the refusal ended the connection before the second went out, the second could
        // not be sent: it ends failed.
        if (linesWith("T1619", from) > 0) {
            EXPECT_EQ(linesWith("UserDefinedCommandFinished 1911: False", from), 1);
        }
        EXPECT_EQ(m_manager->CommandSequencer()->Requests()->Count(), 0);
        closeAndExpectReleased();
    }
}

// A page's action ends once, with the event its page listens for, whether the device answered its
// command or refused it; an action the end of an answer and the end of a failure disagree on
// leaves its page waiting for ever.
TEST_F(LettingGo, EachPageActionEndsOnceWithItsPagesEventAnsweredOrRefused) {
    struct Case {
        int32_t action;
        int16_t command;
        const char* event;
    };
    const Case cases[] = {{1903, 41, "SequenceFinished"}, {1904, 48, "SequenceFinished"},
                          {1907, 40, "SequenceFinished"}, {1908, 48, "UserDefinedCommandFinished"},
                          {1909, 3, "UserDefinedCommandFinished"}, {1910, 36, "UserDefinedCommandFinished"},
                          {1911, 15, "UserDefinedCommandFinished"}, {1912, 48, "UserDefinedCommandFinished"},
                          {1913, 38, "SequenceFinished"}, {1915, 45, "SequenceFinished"},
                          {1948, 38, "SequenceFinished"}, {1949, 38, "SequenceFinished"}};
    for (const Case& c : cases) {
        for (const bool refused : {false, true}) {
            SCOPED_TRACE("action " + std::to_string(c.action) + ", command " + std::to_string(c.command) +
                         (refused ? " refused" : " answered"));
            configure();
            frame::SimulatedHartProfile profile;
            if (refused)
                profile.notImplemented = {static_cast<uint16_t>(c.command)};
            connectDevice(profile);
            const auto from = logSize();
            m_manager->SendGenericCommand(commandFrame(c.command, c.action), EmptyVariablesDocument(), "");
            waitUntilIdle();
            const std::string end = std::string(c.event) + " " + std::to_string(c.action) + ":";
            EXPECT_EQ(linesWith(end, from), 1) << logText();
            EXPECT_EQ(linesWith("Finished " + std::to_string(c.action) + ":", from), 1) << "one end, of one event";
            if (refused) {
                EXPECT_EQ(linesWith(end + " False", from), 1);
            }
            EXPECT_TRUE(m_frame->CloseDtm("HART-1", false));
        }
    }
}

} // namespace
} // namespace PandevDtm::test
