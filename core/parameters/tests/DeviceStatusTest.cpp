// The device status of a DTM online with the simulated device: the list of status texts the
// device reports, with their marks and events, and the commands it answered as not implemented.
#include "core/parameters/tests/OnlineEngineTest.h"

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

TEST_F(DeviceStatusList, WithoutTheFrameworkInstalledNoCommandIsNotedAsNotImplemented) {
    configure();
    connectDevice();
    device().addFault(frame::HartFault::responseCode(64, 90));
    ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
    waitUntilIdle();
    EXPECT_EQ(m_manager->NotImplementedCommands()->Count(), 0);
}

} // namespace
} // namespace PandevDtm::test
