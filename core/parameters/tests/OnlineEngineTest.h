#pragma once
// A DTM the stand-in frame opened, with a parent channel in front of a simulated HART device, for
// the tests of the online engine. One log keeps, in the order they happened, the frame's notices,
// what the kernel was asked (lock, unlock, save) and the parameter manager's events; the
// channel's record tells what went over the wire.

#include "core/parameters/tests/InstalledDataSet.h"

#include "core/dtm/ServiceEntriesCache.h"

#include "com/Conversions.h"
#include "com/Strings.h"
#include "fdt/FunctionCall.h"
#include "fdt/HARTCommDocument.h"
#include "fdt/HARTCommXml.h"
#include "frame/channel/ParentChannel.h"
#include "frame/channel/WireDelay.h"
#include "frame/device/HartFaultScript.h"
#include "frame/device/SimulatedHartDevice.h"
#include "os/Files.h"
#include "os/MessageLoop.h"
#include "plinth/PropertyBag.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <span>

namespace PandevDtm::test {

// Every line of the test's frame, kernel and parameter manager, in order.
struct EventLog {
    // The frame's notices not yet taken are taken first, so the lines keep the order of events.
    void add(std::string line) {
        sync();
        lines.push_back(std::move(line));
    }
    void sync() {
        if (!frame)
            return;
        // The frame keeps only its last notices: the count of all tells which are new.
        const auto& kept = frame->notices();
        for (std::size_t at = frame->keptSince(seen); at < kept.size(); ++at)
            lines.push_back(kept[at]);
        seen = frame->noticed();
    }
    std::shared_ptr<frame::FdtFrame> frame;
    uint64_t seen = 0;
    std::vector<std::string> lines;
};
inline EventLog* activeLog = nullptr;

inline void logLine(std::string line) {
    if (activeLog)
        activeLog->add(std::move(line));
}

// When the kernel heard of each upload end and each unlock, on the loop's clock.
struct KernelTimes {
    std::vector<int64_t> uploadFinished;
    std::vector<int64_t> unlocks;
};
inline KernelTimes kernelTimes;

inline int64_t nowMs() { return os::MessageLoop::current().clock()->nowMs(); }

struct LoggingKernel : CountingKernel {
    void OnUploadFinished(const std::string& invokeId, bool success) override {
        kernelTimes.uploadFinished.push_back(nowMs());
        CountingKernel::OnUploadFinished(invokeId, success);
    }
    bool LockRequest() override {
        logLine("LockRequest");
        return CountingKernel::LockRequest();
    }
    void UnlockRequest() override {
        kernelTimes.unlocks.push_back(nowMs());
        logLine("UnlockRequest");
        CountingKernel::UnlockRequest();
    }
    bool SaveRequest() override {
        logLine("SaveRequest");
        return CountingKernel::SaveRequest();
    }
};

// A device whose answers are timed on the loop's clock, as the requests reach it.
struct TimedDevice : frame::HartDevice {
    explicit TimedDevice(frame::SimulatedHartProfile profile) : device(std::move(profile)) {}
    std::optional<frame::HartBytes> answer(std::span<const uint8_t> request) override {
        arrivals.push_back(nowMs());
        return device.answer(request);
    }
    frame::SimulatedHartDevice device;
    std::vector<int64_t> arrivals;
};

class OnlineEngineTest : public InstalledDataSet {
protected:
    static constexpr int64_t kWireDelayMs = 10;
    static constexpr int64_t kWaitMs = 120000;

    void SetUp() override {
        InstalledDataSet::SetUp();
        com::ClassRegistry::instance().add(plinth::PlinthDtmMain::kProgId, plinth::PlinthDtmMain::kClassId,
                                           [] { return std::make_shared<LoggingKernel>(); });
        kernelTimes = KernelTimes{};
        m_log.frame = m_frame;
        activeLog = &m_log;
    }
    void TearDown() override {
        m_events.clear();
        activeLog = nullptr;
    }

    // The service entries of the instance: disconnect after each sequence, audit trail on, and
    // the retry settings when given.
    void configure(const std::string& retries = {}, const std::string& alwaysDisconnect = "1") {
        std::string entries = "<CommonEntries Key=\"AlwaysDisconnect\" Value=\"" + alwaysDisconnect +
                              "\"/>\r\n"
                              "<CommonEntries Key=\"AuditTrail\" Value=\"1\"/>\r\n";
        if (!retries.empty())
            entries += "<CommonEntries Key=\"RetriesAndTimeouts\" Value=\"" + retries + "\"/>\r\n";
        m_entries.entries(entries);
        // Read again by the next DTM opened.
        ServiceEntriesCache::instance().forget();
    }

    // Opens the DTM (of the device type the document names, when one is given) and hands it a
    // channel in front of a device of the profile.
    void connectDevice(frame::SimulatedHartProfile profile = {}, const std::string& deviceType = {}) {
        m_main = std::dynamic_pointer_cast<Main>(m_frame->OpenDtm(Main::ProgId, "HART-1", deviceType));
        ASSERT_TRUE(m_main);
        m_manager = parameters(m_main);
        m_device = std::make_shared<TimedDevice>(std::move(profile));
        frame::ParentChannel::Options options;
        options.wireDelay = frame::WireDelay::fixed(m_wireDelayMs);
        m_channel = m_frame->SetDeviceCommunication("HART-1", m_device, options);
        ASSERT_TRUE(m_channel);
        auto& manager = *m_manager;
        m_events.push_back(manager.InformationAvailable.connect([](std::string& info) { logLine("Info: " + info); }));
        m_events.push_back(manager.GoingOnline.connect(
            [](bool& online) { logLine(std::string("GoingOnline: ") + (online ? "True" : "False")); }));
        m_events.push_back(manager.DeviceStatus.connect(
            [](std::string& command, std::string& info) { logLine("DeviceStatus " + command + ": " + info); }));
        m_events.push_back(manager.RestoreData.connect([] { logLine("RestoreData"); }));
        m_events.push_back(manager.SequenceFinished.connect([](int32_t& action, bool& result) {
            logLine("SequenceFinished " + std::to_string(action) + ": " + (result ? "True" : "False"));
        }));
        m_events.push_back(manager.UserDefinedCommandFinished.connect([](int32_t& action, bool& result) {
            logLine("UserDefinedCommandFinished " + std::to_string(action) + ": " + (result ? "True" : "False"));
        }));
    }

    frame::SimulatedHartDevice& device() { return m_device->device; }

    // The frame asks for the function (109 upload, 108 download), as the function catalogue
    // hands such requests to the parameter manager.
    bool invokeFunction(const std::string& invokeId, int32_t functionId) {
        auto call = std::make_shared<fdt::FunctionCall>();
        call->setFunctionId(functionId);
        std::string text;
        EXPECT_TRUE(fdt::FunctionCallConverter().Write(call, text));
        return m_main->InvokeFunctionRequest(invokeId, text);
    }

    // Pumps until the engine has nothing open and the channel has nothing to give; offline, unless
    // the DTM keeps its connection.
    void waitUntilIdle(bool offline = true) {
        const bool idle = testenv::loop().waitUntil(
            [&] {
                return (!offline || m_manager->CurrentCommunicationReference().empty()) &&
                       m_manager->onlineRequests().Count() == 0 && m_manager->methodEntries().Count() == 0 &&
                       m_channel->pendingAnswers() == 0;
            },
            kWaitMs);
        EXPECT_TRUE(idle) << "the engine did not come to rest";
        m_log.sync();
    }

    // Opens the DTM in front of the device, uploads the device into the data set and keeps the
    // connection open.
    void uploadAndStayConnected(frame::SimulatedHartProfile profile = {}) {
        configure({}, "0");
        connectDevice(std::move(profile));
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle(false);
        ASSERT_FALSE(m_manager->CurrentCommunicationReference().empty());
    }

    // Closes the DTM without saving and drops its stored instance: the next open starts afresh.
    void closeAndForget() {
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", false));
        std::filesystem::remove(m_frame->store().fileOf("HART-1"));
    }

    // Stores the text as the instance's data set, as a frame's store keeps it between sessions.
    void storeDataSet(const std::string& text) {
        plinth::PropertyBag bag;
        bag.WriteProperty(plinth::PlinthDtmMain::kDataSetProperty, text);
        m_frame->store().save("HART-1", Main::ProgId, bag);
    }
    // Stores the text and opens the instance in front of a device of the profile; answers the
    // log's size before it opened, from which what the opening said is counted.
    std::size_t openStored(const std::string& text, frame::SimulatedHartProfile profile) {
        storeDataSet(text);
        const auto logFrom = logSize();
        connectDevice(std::move(profile));
        m_log.sync();
        return logFrom;
    }

    // The id of the device storeThenMeetAnotherDevice opens the DTM in front of.
    static constexpr int32_t kOtherDeviceId = 4711;
    // Uploads a device of the stored revision and saves its data set as the DTM closes, then opens
    // the DTM again in front of another device (kOtherDeviceId) of the revision.
    void storeThenMeetAnotherDevice(int storedRevision, int revision) {
        frame::SimulatedHartProfile first;
        first.revision = storedRevision;
        connectDevice(first);
        ASSERT_TRUE(m_manager->Upload("FDT", "U1"));
        waitUntilIdle();
        ASSERT_TRUE(m_frame->CloseDtm("HART-1", true));

        frame::SimulatedHartProfile other;
        other.revision = revision;
        other.deviceId = kOtherDeviceId;
        connectDevice(other);
    }

    // The project's definitions file of the device type as the editor saved it: it names the
    // device type and nothing more.
    static constexpr const char* kProjectDefinitions = "250_1_1_9_cmd.xml";
    static void writeProjectDefinitions() {
        os::writeFile(projectFolder() / kProjectDefinitions,
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<FDT xmlns=\"x-schema:PandevCommandSchema.xml\" "
                      "xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\" deviceComment=\"Saved by the editor\" "
                      "hartRevision=\"7\">\n<fdt:DtmDeviceType fdt:supported=\"1\" fdt:obsolete=\"0\" "
                      "fdt:manufacturerId=\"250\" fdt:deviceTypeId=\"1\"/>\n</FDT>\n");
    }
    static void removeProjectDefinitions() { std::filesystem::remove(projectFolder() / kProjectDefinitions); }

    // The HART commands of the transaction requests that reached the channel, in order; an
    // extended command by its own number.
    std::vector<int> sentCommands() const {
        std::vector<int> commands;
        for (const auto& record : m_channel->record()) {
            if (record.kind != frame::ParentChannel::Request::Transaction || record.isAnswer || !record.accepted)
                continue;
            fdt::HARTCommDocument document;
            EXPECT_TRUE(fdt::HARTCommXml().LoadXML(record.text, document)) << record.text;
            if (!document.transactionRequest)
                continue;
            const auto& request = *document.transactionRequest;
            int command = request.commandNumber;
            if (command == 31 && request.data && request.data->size() >= 2)
                command = ((*request.data)[0] << 8) | (*request.data)[1];
            commands.push_back(command);
        }
        return commands;
    }
    int requestsOf(frame::ParentChannel::Request kind) const {
        return static_cast<int>(
            std::count_if(m_channel->record().begin(), m_channel->record().end(),
                          [&](const auto& record) { return record.kind == kind && !record.isAnswer; }));
    }
    // The connect requests' documents as they reached the channel.
    std::vector<fdt::HARTCommDocument> connectRequests() const {
        std::vector<fdt::HARTCommDocument> requests;
        for (const auto& record : m_channel->record()) {
            if (record.kind != frame::ParentChannel::Request::Connect || record.isAnswer)
                continue;
            fdt::HARTCommDocument document;
            EXPECT_TRUE(fdt::HARTCommXml().LoadXML(record.text, document)) << record.text;
            requests.push_back(document);
        }
        return requests;
    }
    // At most one transaction of the DTM is on the wire at any time.
    void expectOneTransactionAtATime() const {
        int open = 0;
        for (const auto& record : m_channel->record()) {
            if (record.kind != frame::ParentChannel::Request::Transaction || !record.accepted)
                continue;
            open += record.isAnswer ? -1 : 1;
            EXPECT_LE(open, 1) << "two transactions at once";
        }
    }

    // The log from the line on, each expectation found after the one before (a line that
    // contains the text); the lines in between do not matter.
    void expectInOrder(const std::vector<std::string>& expected, std::size_t from = 0) {
        os::MessageLoop::current().doEvents(); // the frame hears of ends from the loop
        m_log.sync();
        auto next = m_log.lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, m_log.lines.size()));
        for (const auto& text : expected) {
            const auto found = std::find_if(
                next, m_log.lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
            ASSERT_NE(found, m_log.lines.end()) << "missing or out of order: " << text << "\n" << logText();
            next = found + 1;
        }
    }
    int linesWith(const std::string& text, std::size_t from = 0) {
        os::MessageLoop::current().doEvents(); // the frame hears of ends from the loop
        m_log.sync();
        return static_cast<int>(std::count_if(
            m_log.lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, m_log.lines.size())), m_log.lines.end(),
            [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    std::size_t logSize() {
        os::MessageLoop::current().doEvents(); // the frame hears of ends from the loop
        m_log.sync();
        return m_log.lines.size();
    }
    std::string logText() const {
        std::string text;
        for (const auto& line : m_log.lines)
            text += line.substr(0, 160) + "\n";
        return text;
    }

    EventLog m_log;
    // The channel's time on the wire for the DTM opened next; a race shows best with none.
    int64_t m_wireDelayMs = kWireDelayMs;
    std::shared_ptr<Main> m_main;
    std::shared_ptr<ParameterManager> m_manager;
    std::shared_ptr<TimedDevice> m_device;
    std::shared_ptr<frame::ParentChannel> m_channel;
    std::vector<com::Connection> m_events;
};

} // namespace PandevDtm::test
