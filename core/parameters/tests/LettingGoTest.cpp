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

} // namespace
} // namespace PandevDtm::test
