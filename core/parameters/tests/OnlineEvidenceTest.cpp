// The online engine seen from outside while it works: nothing posted runs during the wait before
// a resend, a long-tag connect that fails without an error text, and the request of the frame's
// status read.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "core/hart/OnlineRequestEntry.h"

#include "PandevCommand/Fdt_entryPoint.h"

#include <map>

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;
using frame::HartFault;

class OnlineEvidence : public OnlineEngineTest {
protected:
    void TearDown() override {
        if (m_timer)
            testenv::loop().cancel(*m_timer);
        OnlineEngineTest::TearDown();
    }

    // Runs the probe every millisecond on the loop until the test ends.
    void probeEveryMillisecond(std::function<void()> probe) {
        m_timer = testenv::loop().startTimer(1, std::move(probe), true);
    }

    int transactionsSent() const {
        return static_cast<int>(std::count_if(m_channel->record().begin(), m_channel->record().end(),
                                              [](const auto& record) {
                                                  return record.kind == Request::Transaction && !record.isAnswer &&
                                                         record.accepted;
                                              }));
    }
    int linesEqualTo(const std::string& text) {
        m_log.sync();
        return static_cast<int>(std::count(m_log.lines.begin(), m_log.lines.end(), text));
    }

    std::optional<os::PostId> m_timer;
};

TEST_F(OnlineEvidence, NothingPostedRunsDuringTheWaitBeforeAResend) {
    configure();
    connectDevice();
    device().addFault(HartFault::busy(3));
    // When each posted probe ran, and how many transactions had gone out by then.
    std::vector<std::pair<int64_t, int>> runs;
    probeEveryMillisecond([&] { runs.emplace_back(nowMs(), transactionsSent()); });
    ASSERT_TRUE(invokeFunction("U1", 109));
    waitUntilIdle();
    ASSERT_EQ(sentCommands(), (std::vector<int>{0, 3, 3, 3, 3}));

    // Each of the three resends follows a wait of a second in which no posted call ran, and the
    // resend is already out when the next one runs.
    int waits = 0;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const int64_t gap = runs[i].first - runs[i - 1].first;
        if (gap < 1000)
            continue;
        ++waits;
        EXPECT_LE(gap, 1001) << "at " << runs[i - 1].first;
        EXPECT_EQ(runs[i].second, runs[i - 1].second + 1) << "at " << runs[i - 1].first;
    }
    EXPECT_EQ(waits, 3);
    expectInOrder({"Upload finished U1: False", "Function finished U1: False"});
}

TEST_F(OnlineEvidence, AFailedLongTagConnectWithoutAnErrorTextReportsTheTextAlone) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::connectError(9, ""));
    ASSERT_TRUE(invokeFunction("U1", 109));
    waitUntilIdle();
    ASSERT_EQ(connectRequests().size(), 2u);
    EXPECT_EQ(linesEqualTo("Error [HART-1]: T1637"), 1) << logText();
    EXPECT_EQ(linesEqualTo("Info: T1637"), 1) << logText();
    EXPECT_EQ(linesEqualTo("DeviceStatus : T1637"), 1) << logText();
    EXPECT_EQ(linesWith("T1637:"), 0) << logText();
    expectInOrder({"Info: T1637", "UnlockRequest", "Upload finished U1: False", "Function finished U1: False"});
    ASSERT_TRUE(m_manager->lastError());
    EXPECT_EQ(m_manager->lastError()->description(), "T1637");
    EXPECT_EQ(sentCommands(), std::vector<int>{});
}

TEST_F(OnlineEvidence, TheConnectedStatusReadSendsOneCommand48OfItsOwnAction) {
    uploadAndStayConnected();
    const auto connects = requestsOf(Request::Connect);
    const auto sentBefore = m_channel->record().size();
    struct Seen {
        int command = 0;
        int32_t confirmationId = 0;
        int32_t entryPoint = 0;
    };
    // The engine's requests on their way, by invoke id, as the probe saw them.
    std::map<std::string, Seen> seen;
    probeEveryMillisecond([&] {
        for (const auto& request : m_manager->onlineRequests())
            seen[request->invokeId()] = {request->commandNumber(), request->confirmationId(), request->entryPoint()};
    });
    EXPECT_FALSE(m_manager->GetDeviceStatus().empty());

    std::vector<std::string> transactions;
    for (std::size_t i = sentBefore; i < m_channel->record().size(); ++i) {
        const auto& record = m_channel->record()[i];
        if (record.kind == Request::Transaction && !record.isAnswer && record.accepted)
            transactions.push_back(record.invokeId);
    }
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_EQ(sentCommands().back(), 48);
    ASSERT_TRUE(seen.contains(transactions[0])) << "the request was never seen on its way";
    const Seen& request = seen[transactions[0]];
    EXPECT_EQ(request.command, 48);
    EXPECT_EQ(request.confirmationId, 1902);
    EXPECT_EQ(request.entryPoint, PandevCommand::fdt_only);
    EXPECT_EQ(requestsOf(Request::Connect), connects) << "already connected";
}

} // namespace
} // namespace PandevDtm::test
