// The error a failed read answers each asked parameter of its command with: the communication
// error the answer carried when it carried one, else the data access's own.
#include "core/parameters/tests/DataAccessClient.h"
#include "core/parameters/tests/OnlineEngineTest.h"

namespace PandevDtm::test {
namespace {

class DataAccessError : public OnlineEngineTest {
protected:
    DataAccessError() { writeDataAccessTexts(); }

    void start() {
        connectDevice();
        m_page = std::make_shared<Client>("A", m_calls);
        m_reference = m_manager->Connect(m_page);
    }
    std::shared_ptr<ParameterListManager> list() { return m_manager->ParameterListManager(); }
    void waitUntilAnswered() {
        EXPECT_TRUE(testenv::loop().waitUntil(
            [&] { return m_manager->pendingDataAccessRequests()->Count() == 0 && m_channel->pendingAnswers() == 0; },
            kWaitMs))
            << logText();
    }

    CallLog m_calls;
    std::shared_ptr<Client> m_page;
    std::string m_reference;
};

TEST_F(DataAccessError, AFailedReadAnswersEachAskedParameterWithTheErrorTheAnswerCarried) {
    struct Case {
        const char* fault;
        frame::HartFault hartFault;
        int32_t code;
        std::string description;
        bool tagged;
    } cases[] = {
        // The channel cannot read the device's reply and answers a communication error.
        {"bad check byte", frame::HartFault::badChecksum(13), frame::ParentChannel::kInvalidResponse,
         frame::ParentChannel::kInvalidResponseText, false},
        // The device refuses the command: the answer carries no communication error.
        {"response code 16", frame::HartFault::responseCode(16, 13), 7, "T1643", true},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        device().addFault(c.hartFault);
        ASSERT_TRUE(m_manager->ReadParameter(m_reference, "R1", readDocument({"TAG", "DESCRIPTOR"}, list())));
        waitUntilAnswered();

        EXPECT_EQ(m_calls.lines.back(), "A: OnAccessFinished R1 False") << logText();
        ASSERT_EQ(m_page->puts.size(), 1u) << logText();
        const auto answer = accessOf(m_page->puts.back());
        ASSERT_TRUE(answer);
        std::vector<std::string> ids;
        for (const auto& parameter : *answer->Parameter()) {
            ids.push_back(parameter->id());
            const auto error = parameter->CommunicationError();
            ASSERT_TRUE(error) << m_page->puts.back();
            EXPECT_EQ(error->errorCode(), c.code) << parameter->id();
            EXPECT_EQ(error->description(), c.description) << parameter->id();
            if (c.tagged)
                EXPECT_EQ(error->tag(), com::CStr(list()->GetValueByName("TAG")));
            else
                EXPECT_NE(error->tag(), com::CStr(list()->GetValueByName("TAG")));
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (std::vector<std::string>{"DESCRIPTOR", "TAG"}));

        m_calls.lines.clear();
        m_page->puts.clear();
        device().clearFaults();
    }
}

} // namespace
} // namespace PandevDtm::test
