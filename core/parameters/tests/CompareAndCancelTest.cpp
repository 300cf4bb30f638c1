// The frame's online compare, and the cancel of a running action with its time-out, against the
// simulated device through the online engine.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "fdt/OnlineCompareDocument.h"

namespace PandevDtm::test {
namespace {

using Request = frame::ParentChannel::Request;

class CompareAndCancel : public OnlineEngineTest {
protected:
    // The compare document's result (1 equal, 2 not equal), or the negative error code it carries.
    static int32_t outcome(const std::string& text) {
        std::shared_ptr<fdt::OnlineCompareDocument> document;
        EXPECT_TRUE(fdt::OnlineCompareConverter().Read(text, document)) << text;
        if (!document)
            return 0;
        if (document->CommunicationError())
            return -document->CommunicationError()->errorCode();
        return document->CompareResult() ? document->CompareResult()->statusFlag() : 0;
    }
    // Uploads the device into the data set and stays connected.
    void uploadAndStayConnected() {
        configure({}, "0");
        connectDevice();
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        ASSERT_TRUE(testenv::loop().waitUntil(
            [&] { return m_manager->onlineRequests().Count() == 0 && m_channel->pendingAnswers() == 0; }, kWaitMs));
        ASSERT_FALSE(m_manager->CurrentCommunicationReference().empty());
    }
    std::vector<int> sentSince(std::size_t count) const {
        const auto sent = sentCommands();
        return {sent.begin() + static_cast<std::ptrdiff_t>(std::min(count, sent.size())), sent.end()};
    }
};

TEST_F(CompareAndCancel, ACompareWhileAnUploadRunsReportsTheOtherActionAndSendsNothing) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    const auto records = m_channel->record().size();
    const auto& online = *m_manager->OnlineParameterListManager()->variables()->Parameter();
    const auto held = online.Count();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), -2);
    EXPECT_EQ(m_channel->record().size(), records);
    EXPECT_EQ(online.Count(), held) << "nothing is prepared for a compare that does not start";
}

TEST_F(CompareAndCancel, AConnectedCompareReadsTheDeviceIntoTheOnlineListAndComparesItWithTheDataSet) {
    uploadAndStayConnected();
    const auto offline = m_manager->ParameterListManager();
    const auto online = m_manager->OnlineParameterListManager();
    auto sent = sentCommands().size();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    EXPECT_EQ(sentSince(sent), (std::vector<int>{0, 3, 12, 13, 14, 15, 20, 16}));
    EXPECT_EQ(com::CStr(online->GetValueByName("MESSAGE")), device().profile().message);

    offline->SetValueByName("MESSAGE", com::Variant("CHANGED OFFLINE"), fdt::fdt_packedAscii);
    sent = sentCommands().size();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 2);
    EXPECT_EQ(sentSince(sent).size(), 8u);
    EXPECT_EQ(com::CStr(offline->GetValueByName("MESSAGE")), "CHANGED OFFLINE") << "the compare reads into the online list only";
    EXPECT_EQ(com::CStr(online->GetValueByName("MESSAGE")), device().profile().message);
    expectOneTransactionAtATime();
}

TEST_F(CompareAndCancel, AnOfflineCompareConnectsFirstAndDisconnectsAfterwards) {
    configure();
    connectDevice();
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    const auto connects = requestsOf(Request::Connect);
    const auto from = logSize();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 1) << logText();
    EXPECT_EQ(requestsOf(Request::Connect), connects + 1);
    expectInOrder({"GoingOnline: True", "Progress [HART-1]:  12 %", "SequenceFinished 1906: True"}, from);
    waitUntilIdle();
    EXPECT_EQ(requestsOf(Request::Disconnect), 2);
}

TEST_F(CompareAndCancel, ACompareWhoseAnswerNeverComesFailsAfterFiveSecondsOfSilence) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::neverAnswer(Request::Transaction));
    const int64_t start = testenv::loop().clock()->nowMs();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), -1);
    const int64_t waited = testenv::loop().clock()->nowMs() - start;
    EXPECT_GE(waited, 5000);
    EXPECT_LT(waited, 5100);
    waitUntilIdle();
    EXPECT_EQ(requestsOf(Request::Disconnect), 1);
    // The DTM is free again for the next compare.
    m_channel->clearFaults();
    EXPECT_EQ(outcome(m_manager->CompareOnline()), 2) << "the default data set is not the device's";
}

} // namespace
} // namespace PandevDtm::test
