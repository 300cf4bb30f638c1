// The device status of a DTM online with the simulated device: the list of status texts the
// device reports, with their marks and events, and the commands it answered as not implemented.
#include "core/parameters/tests/OnlineEngineTest.h"

#include "fdt/DeviceStatusDocument.h"
#include "os/Registry.h"

namespace PandevDtm::test {
namespace {

class DeviceStatusList : public OnlineEngineTest {
protected:
    DeviceStatusList() {
        std::string texts = "<Resources languageId=\"9\">";
        for (long number : {1604L, 1605L, 1606L, 1608L, 1609L, 1613L, 1619L, 1637L, 1648L, 1649L, 1946L, 1947L})
            texts += "<Text id=\"" + std::to_string(number) + "\">T" + std::to_string(number) + "</Text>";
        root().write("bin/PandevResources/9.xml", texts + "</Resources>");
        root().write("bin/ZEBResourceServerData/9.xml",
                     "<Resources languageId=\"9\"><Text id=\"1020\">Command not implemented</Text>"
                     "<Text id=\"1060\">Response code</Text><Text id=\"1080\">Primary variable out of limits</Text>"
                     "<Text id=\"1081\">Non-primary variable out of limits</Text></Resources>");
    }

    struct Status {
        int32_t value = 0;
        std::vector<std::pair<int32_t, std::string>> entries;
        bool operator==(const Status&) const = default;
    };
    static Status statusOf(const std::string& text) {
        std::shared_ptr<fdt::DeviceStatusDocument> document;
        EXPECT_TRUE(fdt::DeviceStatusConverter().Read(text, document)) << text;
        Status status;
        if (!document)
            return status;
        status.value = document->statusFlag();
        for (const auto& entry : *document->StatusInformation())
            status.entries.emplace_back(entry->index(), entry->name());
        return status;
    }
    using Request = frame::ParentChannel::Request;

    // The status events of the text so far, as "<command>: <marked text>".
    std::vector<std::string> statusEvents(const std::string& text) {
        std::vector<std::string> events;
        m_log.sync();
        for (const auto& line : m_log.lines)
            if (line.starts_with("DeviceStatus ") && line.find(text) != std::string::npos)
                events.push_back(line.substr(13));
        return events;
    }
};

TEST_F(DeviceStatusList, ANewStatusTextIsRaisedOnceWithItsMarkAndLeavesWhenNoLongerReported) {
    configure();
    connectDevice();
    // The device reports the primary variable out of limits in its answers to 12 and 13 only.
    device().addFault(frame::HartFault::deviceStatus(0x01, 12));
    device().addFault(frame::HartFault::deviceStatus(0x01, 13));
    EXPECT_TRUE(m_manager->LastStatusInformation().empty());
    testenv::loop().sleep(3723000); // 1:02:03 AM
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    testenv::loop().waitUntil([&] { return !m_manager->LastStatusInformation().empty(); }, kWaitMs);
    const auto entries = m_manager->LastStatusInformation();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], "1/1/2024/1:02:03 AM (+) Primary variable out of limits T1946");
    waitUntilIdle();

    const auto events = statusEvents("Primary variable out of limits");
    EXPECT_EQ(events, (std::vector<std::string>{"12:  (+) Primary variable out of limits T1946",
                                                 "14: (-) Primary variable out of limits T1947"}))
        << logText();
    EXPECT_TRUE(m_manager->LastStatusInformation().empty());
}

TEST_F(DeviceStatusList, OfTwoStatusTextsTheOneNoLongerReportedLeavesAndTheOtherStays) {
    configure({}, "0");
    connectDevice();
    // Both limits in the answer to 12, only the non-primary one in the answer to 13.
    device().addFault(frame::HartFault::deviceStatus(0x03, 12));
    device().addFault(frame::HartFault::deviceStatus(0x02, 13));
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    testenv::loop().waitUntil([&] { return m_manager->LastStatusInformation().size() == 2; }, kWaitMs);
    const auto both = m_manager->LastStatusInformation();
    ASSERT_EQ(both.size(), 2u) << logText();
    const auto entryOf = [&](const std::string& text) {
        const auto found = std::find_if(both.begin(), both.end(), [&](const std::string& entry) {
            return entry.ends_with(" (+) " + text + " T1946");
        });
        return found != both.end() ? *found : std::string();
    };
    // Neither text hides the other, though one holds the other's words.
    const std::string nonPrimary = entryOf("Non-primary variable out of limits");
    ASSERT_FALSE(entryOf("Primary variable out of limits").empty());
    ASSERT_FALSE(nonPrimary.empty());
    testenv::loop().waitUntil([&] { return m_manager->LastStatusInformation().size() == 1; }, kWaitMs);
    EXPECT_EQ(m_manager->LastStatusInformation(), std::vector<std::string>{nonPrimary});
    EXPECT_EQ(statusEvents("Primary variable out of limits").back(), "13: (-) Primary variable out of limits T1947");
    waitUntilIdle(false);
    EXPECT_TRUE(m_manager->LastStatusInformation().empty());
}

// A warning of a command's response code is that command's: it stands through the other commands'
// answers and leaves when that command answers without it. The device's status leaves with the
// next answer without it, but not with an answer that never came.
TEST_F(DeviceStatusList, ACommandsWarningStandsUntilThatCommandAnswersWithoutIt) {
    configure({}, "0");
    connectDevice();
    device().addFault(frame::HartFault::responseCode(8, 3, 1));
    device().addFault(frame::HartFault::deviceStatus(0x01, 12, 1));
    device().addFault(frame::HartFault::noAnswer(13));
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle(false);
    EXPECT_EQ(statusEvents("Update Failure"), std::vector<std::string>{"3:  (+) Update Failure T1946"}) << logText();
    EXPECT_EQ(statusEvents("Primary variable out of limits"),
              std::vector<std::string>{"12:  (+) Primary variable out of limits T1946"})
        << "the silent 13 ended the upload with the status standing";
    device().clearFaults();
    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
    waitUntilIdle(false);
    EXPECT_EQ(statusEvents("Update Failure").back(), "3: (-) Update Failure T1947") << logText();
    EXPECT_EQ(statusEvents("Primary variable out of limits").back(), "0: (-) Primary variable out of limits T1947");
    EXPECT_TRUE(m_manager->LastStatusInformation().empty());
}

TEST_F(DeviceStatusList, TheFramesStatusReadSendsCommand48AndReportsItsResult) {
    uploadAndStayConnected();
    const auto sent = sentCommands().size();
    EXPECT_EQ(statusOf(m_manager->GetDeviceStatus()), (Status{1, {{1, "OK"}}}));
    const auto commands = sentCommands();
    EXPECT_EQ(std::vector<int>(commands.begin() + static_cast<std::ptrdiff_t>(sent), commands.end()),
              std::vector<int>{48});

    device().addFault(frame::HartFault::responseCode(64, 48));
    EXPECT_EQ(statusOf(m_main->GetDeviceStatus()), (Status{3, {{1, "Response code 64: Command not implemented"}}}));
}

TEST_F(DeviceStatusList, AStatusReadThatReachesNoDeviceReportsNotConnected) {
    configure();
    connectDevice();
    m_channel->addFault(frame::ParentChannel::Fault::refuse(Request::Connect));
    const int64_t start = testenv::loop().clock()->nowMs();
    EXPECT_EQ(statusOf(m_manager->GetDeviceStatus()), (Status{3, {{1, "Not connected"}}}));
    EXPECT_EQ(testenv::loop().clock()->nowMs(), start) << "a refused connect ends the read at once";

    m_channel->clearFaults();
    m_channel->addFault(frame::ParentChannel::Fault::neverAnswer());
    std::string during = "not asked";
    testenv::loop().post(1000, [&] { during = m_manager->GetDeviceStatus(); });
    EXPECT_EQ(statusOf(m_manager->GetDeviceStatus()), (Status{3, {{1, "Not connected"}}}));
    EXPECT_EQ(testenv::loop().clock()->nowMs() - start, 5000) << "the silent channel is given the time-out";
    EXPECT_EQ(during, "") << "one read at a time";
    EXPECT_EQ(m_manager->methodEntries().Count(), 0) << "the failed read leaves no step behind";
    m_channel->clearFaults();
    EXPECT_EQ(statusOf(m_manager->GetDeviceStatus()), (Status{1, {{1, "OK"}}})) << "the connect no answer came for is gone";
}

TEST_F(DeviceStatusList, AResponseSayingTheCommandIsNotImplementedNotesItOnce) {
    os::Registry registry;
    ASSERT_TRUE(plinth::installKernel(registry, os::programFolder()));
    configure();
    connectDevice();
    device().addFault(frame::HartFault::responseCode(64, 90));
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    ASSERT_TRUE(m_manager->Upload("FDT", "U2"));
    waitUntilIdle();
    const auto& noted = *m_manager->NotImplementedCommands();
    ASSERT_EQ(noted.Count(), 1) << logText();
    EXPECT_EQ(noted.Item("90"), 90);
}

// The framework's text is missing, so no text names the command; an upload still notes it by
// its response code, since it goes on without it.
TEST_F(DeviceStatusList, WithoutTheFrameworkInstalledAnUploadNotesTheCommandByItsResponseCode) {
    configure();
    connectDevice();
    device().addFault(frame::HartFault::responseCode(64, 90));
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    ASSERT_EQ(m_manager->NotImplementedCommands()->Count(), 1);
    EXPECT_EQ(m_manager->NotImplementedCommands()->Item("90"), 90);
}

} // namespace
} // namespace PandevDtm::test
