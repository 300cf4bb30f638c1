// Upload, download and compare against both simulated device profiles as a frame drives them:
// the built-in device and the HART 7 field device of data/Profiles, which lacks some
// common-practice commands, holds values of more than seven digits and refuses 38 when write
// protected. Values read and written back unchanged carry the device's own bytes.
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/parameters/ParameterManager.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/HartFrame.h"
#include "frame/host/DtmReport.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/SimulatedHartProfileFile.h"
#include "frame/host/FdtFrame.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <functional>
#include <span>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kTag = "HART-1";
using Bytes = frame::HartBytes;

frame::SimulatedHartProfile fieldProfile() {
    return frame::SimulatedHartProfileFile::load(os::programFolder() + "/../Profiles/FieldDevice7.xml");
}

class FieldDevice : public ::testing::Test {
protected:
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
    }
    void TearDown() override {
        if (fdtFrame && fdtFrame->Dtm(kTag)) {
            EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
        }
        fdtFrame.reset();
    }

    // The simulated device of the profile, seen through the wrapper when one is made of it; each
    // device its own project, as a data set saved in front of another device is not this one's.
    void open(frame::SimulatedHartProfile profile,
              const std::function<std::shared_ptr<frame::HartDevice>(std::shared_ptr<frame::HartDevice>)>& wrap) {
        fdtFrame = std::make_shared<frame::FdtFrame>(project.path() / std::to_string(++opened),
                                                     frame::UserInformation{4, "Ann", "Plant"}, out);
        plinth::UserMessageService::processWide()->SetSink(fdtFrame);
        ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
        device = std::make_shared<frame::SimulatedHartDevice>(std::move(profile));
        channel = fdtFrame->SetDeviceCommunication(kTag, wrap ? wrap(device) : device);
        ASSERT_TRUE(channel);
    }
    void open(frame::SimulatedHartProfile profile) { open(std::move(profile), {}); }
    std::shared_ptr<PandevDtm::ParameterManager> parameters() const {
        const auto main = std::dynamic_pointer_cast<PandevDtm::Main>(fdtFrame->Dtm(kTag));
        return std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager());
    }
    // Every transaction frame of the channel's record from the index on, by direction.
    std::vector<frame::HartFrame> frames(bool answers, std::size_t from = 0) const {
        std::vector<frame::HartFrame> found;
        const auto& record = channel->record();
        for (std::size_t i = from; i < record.size(); ++i) {
            const auto& entry = record[i];
            if (entry.kind != frame::ParentChannel::Request::Transaction || entry.isAnswer != answers ||
                entry.wire.empty())
                continue;
            if (auto frame = frame::HartFrame::read(
                    entry.wire, answers ? frame::HartFrame::kDeviceToMaster : frame::HartFrame::kMasterToDevice))
                found.push_back(*frame);
        }
        return found;
    }
    void expectWrittenAsRead(bool field);
    void close();
    std::vector<int> commandsSent(std::size_t from = 0) const {
        std::vector<int> numbers;
        for (const auto& frame : frames(false, from))
            numbers.push_back(frame.command);
        return numbers;
    }
    // The messages to the user that begin with the text, as the frame noted them.
    std::vector<std::string> messages(const std::string& start) const {
        std::vector<std::string> texts;
        for (const auto& notice : fdtFrame->notices())
            if (notice.starts_with("Message [" + kTag + "]: " + start))
                texts.push_back(notice);
        return texts;
    }

    os::testing::TempFolder project;
    int opened = 0;
    std::ostringstream out;
    std::shared_ptr<frame::SimulatedHartDevice> device;
    std::shared_ptr<frame::FdtFrame> fdtFrame;
    std::shared_ptr<frame::ParentChannel> channel;
};

uint32_t bitsOf(float value) { return std::bit_cast<uint32_t>(value); }

TEST_F(FieldDevice, TheMainJobSkipsTheCommandsTheDeviceLacksAndKeepsItsEightDigitValues) {
    open(fieldProfile());
    const uint32_t damping = bitsOf(device->profile().damping);
    ASSERT_EQ(damping, 0x3F9E0651u);
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "WRITTEN BY THE FRAME"));
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true));
    // Said of the commands the download sent and the device answered, as they were.
    const auto information = messages("The device answered the commands");
    ASSERT_EQ(information.size(), 1u);
    EXPECT_NE(information.front().find("34, 47, 49 with \"not implemented\"; the download went on without them."),
              std::string::npos)
        << information.front();
    // The clock was not changed: 89 is not sent, so the device cannot refuse it.
    EXPECT_EQ(messages("The date and time of the device's clock were not changed").size(), 1u);
    EXPECT_EQ(device->profile().message, "WRITTEN BY THE FRAME");
    EXPECT_EQ(bitsOf(device->profile().damping), damping);
    EXPECT_EQ(bitsOf(device->profile().upperRange), bitsOf(123.45678f));
    EXPECT_EQ(bitsOf(device->profile().lowerRange), bitsOf(-0.12345679f));
    EXPECT_EQ(fdtFrame->CompareOnline(kTag), std::optional<int32_t>(1)) << "the counter the writes raised aside";

    const std::size_t before = channel->record().size();
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true));
    for (const int lacking : {34, 47, 49, 89}) {
        const auto sent = commandsSent(before);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), lacking), 0) << lacking;
    }
    EXPECT_EQ(parameters()->LockCount(), 0);
}

// Where a write command carries a value the upload read: the read command and the offset of the
// field in its answer data (status bytes not counted), the offset in the write's request data and
// the field's length.
struct Carried {
    int write;
    int writeOffset;
    int read;
    int readOffset;
    int length;
};
constexpr Carried kCarried[] = {
    {17, 0, 12, 0, 24},  // message, packed
    {18, 0, 13, 0, 21},  // tag, descriptor, date
    {19, 0, 16, 0, 3},   // final assembly number
    {22, 0, 20, 0, 32},  // long tag
    {34, 0, 15, 11, 4},  // damping
    {35, 0, 15, 2, 9},   // range units, upper and lower range
};

// Uploads, downloads the data set unchanged and expects every write command of kCarried the
// device implements to carry the bytes the upload read.
void FieldDevice::expectWrittenAsRead(bool field) {
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
    std::map<int, Bytes> read;
    for (const auto& answer : frames(true))
        read[answer.command] = Bytes(answer.data.begin() + 2, answer.data.end());
    const std::size_t before = channel->record().size();
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    std::map<int, Bytes> written;
    for (const auto& request : frames(false, before))
        written[request.command] = request.data;
    for (const Carried& c : kCarried) {
        SCOPED_TRACE("command " + std::to_string(c.write));
        if (field && c.write == 34)
            continue; // the field device lacks it
        ASSERT_TRUE(written.contains(c.write));
        ASSERT_TRUE(read.contains(c.read));
        const Bytes& w = written[c.write];
        const Bytes& r = read[c.read];
        ASSERT_GE(w.size(), static_cast<std::size_t>(c.writeOffset + c.length));
        ASSERT_GE(r.size(), static_cast<std::size_t>(c.readOffset + c.length));
        EXPECT_EQ(Bytes(w.begin() + c.writeOffset, w.begin() + c.writeOffset + c.length),
                  Bytes(r.begin() + c.readOffset, r.begin() + c.readOffset + c.length));
    }
}

void FieldDevice::close() {
    EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
    fdtFrame.reset();
}

TEST_F(FieldDevice, AnUnchangedDataSetIsWrittenBackWithTheBytesTheDeviceAnswered) {
    for (const bool field : {false, true}) {
        SCOPED_TRACE(field ? "field device" : "built-in device");
        auto profile = field ? fieldProfile() : frame::SimulatedHartProfile{};
        // A device that never set its date sends zeros.
        if (field)
            profile.date = {0, 0, 1900};
        open(std::move(profile));
        expectWrittenAsRead(field);
        close();
    }
}

// A device that lacks one read of the upload never gave the values that read carries. The frame
// changes the message and downloads: the message goes out, every other write sent carries only
// bytes the device answered, and each write the missing read would have given values to is left
// out, on the wire as in the one message that names it.
TEST_F(FieldDevice, ADeviceLackingAReadGetsTheMessageAndNoByteItNeverGave) {
    // Besides kCarried: transfer function, transducer serial number, country code and SI units.
    std::vector<Carried> carried(std::begin(kCarried), std::end(kCarried));
    carried.insert(carried.end(), {{47, 0, 15, 1, 1}, {49, 0, 14, 0, 3}, {513, 0, 512, 0, 3}});
    const struct {
        int lacking;
        const char* said; // what the download's end says it left out; empty for nothing
    } cases[] = {
        {12, ""}, // the message read nowhere, then entered
        {13, "command 18 (TAG, DESCRIPTOR, DATE were neither read from the device nor entered)"},
        {14, "command 49 (TRANSDUCER_SERIAL_NO was neither read from the device nor entered)"},
        {15, "command 34 (DAMP_VALUE was neither read from the device nor entered), command 35 "
             "(PV_RANGE_UNITS_CODE, UPPER_RANGE_VALUE, LOWER_RANGE_VALUE were neither read from the device nor "
             "entered), command 47 (XFER_FNCT_CODE was neither read from the device nor entered)"},
        {16, "command 19 (FINAL_ASSY_NUMBER was neither read from the device nor entered)"},
        {20, "command 22 (LONG_TAG was neither read from the device nor entered)"},
        {90, ""}, // a clock no one changed is not sent anyway
        {512, "command 513 (COUNTRY_CODE, SI_UNITS were neither read from the device nor entered)"},
    };
    // A command beyond 255 travels as 31, its number before its data.
    const auto expanded = [](int command, Bytes data) -> std::pair<int, Bytes> {
        if (command != 31 || data.size() < 2)
            return {command, std::move(data)};
        return {data[0] << 8 | data[1], Bytes(data.begin() + 2, data.end())};
    };
    const std::string text = "CHANGED BY THE FRAME";
    for (const auto& c : cases) {
        SCOPED_TRACE("lacking " + std::to_string(c.lacking));
        frame::SimulatedHartProfile profile;
        profile.notImplemented = {static_cast<uint16_t>(c.lacking)};
        open(std::move(profile));
        ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
        std::map<int, Bytes> read;
        for (const auto& answer : frames(true))
            if (answer.data.size() > 2 && answer.data[0] == 0) {
                const auto [number, data] = expanded(answer.command, Bytes(answer.data.begin() + 2, answer.data.end()));
                read[number] = data;
            }
        ASSERT_FALSE(read.contains(c.lacking));
        ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", text));
        const std::size_t before = channel->record().size();
        EXPECT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
        std::map<int, Bytes> written;
        for (const auto& request : frames(false, before)) {
            const auto [number, data] = expanded(request.command, request.data);
            written[number] = data;
        }
        EXPECT_TRUE(written.contains(17));
        EXPECT_EQ(device->profile().message, text);
        for (const Carried& each : carried) {
            SCOPED_TRACE("command " + std::to_string(each.write));
            if (each.write == 17)
                continue;
            if (each.read == c.lacking) {
                EXPECT_FALSE(written.contains(each.write)) << "no value of it was read";
                continue;
            }
            ASSERT_TRUE(written.contains(each.write)) << out.str();
            const Bytes& w = written[each.write];
            const Bytes& r = read[each.read];
            ASSERT_GE(w.size(), static_cast<std::size_t>(each.writeOffset + each.length));
            ASSERT_GE(r.size(), static_cast<std::size_t>(each.readOffset + each.length));
            EXPECT_EQ(Bytes(w.begin() + each.writeOffset, w.begin() + each.writeOffset + each.length),
                      Bytes(r.begin() + each.readOffset, r.begin() + each.readOffset + each.length));
        }
        EXPECT_FALSE(written.contains(89)) << "the clock was not changed";
        const auto said = messages("The download left out ");
        if (*c.said == '\0') {
            EXPECT_TRUE(said.empty()) << out.str();
        } else {
            ASSERT_EQ(said.size(), 1u) << out.str();
            EXPECT_EQ(said.front(), "Message [" + kTag + "]: The download left out " + c.said + ".");
        }
        close();
        out.str({});
    }
}

// Singles at the edges of their range, as devices send them: "not used" (7FA00000) and the
// quiet NaN, the infinities, the largest magnitudes, a negative zero and the smallest subnormal.
// Each goes back to the device bit for bit and compares equal to itself.
TEST_F(FieldDevice, SinglesAtTheEdgesAreWrittenBackBitForBitAndCompareEqual) {
    constexpr uint32_t kSingles[] = {0x7FA00000, 0x7FC00000, 0x7F800000, 0xFF800000,
                                     0x7F7FFFFF, 0xFF7FFFFF, 0x80000000, 0x00000001};
    for (const bool field : {false, true}) {
        for (const uint32_t bits : kSingles) {
            char name[16];
            std::snprintf(name, sizeof name, "%08X", bits);
            SCOPED_TRACE(std::string(field ? "field device, " : "built-in device, ") + name);
            auto profile = field ? fieldProfile() : frame::SimulatedHartProfile{};
            const float value = std::bit_cast<float>(bits);
            profile.damping = value;
            profile.upperRange = value;
            profile.lowerRange = value;
            // Limits that take every range value, infinities included.
            profile.upperSensorLimit = std::numeric_limits<float>::infinity();
            profile.lowerSensorLimit = -std::numeric_limits<float>::infinity();
            open(std::move(profile));
            expectWrittenAsRead(field);
            EXPECT_EQ(bitsOf(device->profile().upperRange), bits);
            EXPECT_EQ(bitsOf(device->profile().lowerRange), bits);
            EXPECT_EQ(bitsOf(device->profile().damping), bits);
            EXPECT_EQ(fdtFrame->CompareOnline(kTag), std::optional<int32_t>(1)) << out.str();
            close();
            out.str({});
        }
    }
}

TEST_F(FieldDevice, ACommunicationErrorIsRepeatedAndARefused38EndsTheUploadWithAWarning) {
    auto profile = fieldProfile();
    profile.writeProtect = 1;
    open(std::move(profile));
    // 0x88: communication status with a longitudinal parity error.
    device->addFault(frame::HartFault::communicationError(0x08, 13, 1));
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
    const auto sent = commandsSent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 13), 2);
    EXPECT_EQ(messages("The device refused to reset").size(), 1u);
    EXPECT_EQ(parameters()->LockCount(), 0);
}

TEST_F(FieldDevice, AChannelThatNeverAnswersEndsTheUploadWithinTheBoundAndTheNextOneRuns) {
    open(fieldProfile());
    channel->addFault(frame::ParentChannel::Fault::neverAnswer(frame::ParentChannel::Request::Transaction));
    auto& loop = os::MessageLoop::current();
    const int64_t start = loop.clock()->nowMs();
    EXPECT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(false));
    EXPECT_LE(loop.clock()->nowMs() - start, PandevDtm::ParameterManager::kAnswerBoundMs + 1000);
    EXPECT_EQ(parameters()->LockCount(), 0);
    channel->clearFaults();
    EXPECT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
}

// A device whose clock reads the same time of day whenever command 90 asks; the device behind it
// answers everything.
class ClockStandingAt : public frame::HartDevice {
public:
    ClockStandingAt(std::shared_ptr<frame::HartDevice> device, uint32_t ticks)
        : m_device(std::move(device)), m_ticks(ticks) {}

    std::optional<Bytes> answer(std::span<const uint8_t> request) override {
        auto answer = m_device->answer(request);
        const auto asked = frame::HartFrame::read(request, frame::HartFrame::kMasterToDevice);
        if (!answer || !asked || asked->command != kReadClock)
            return answer;
        auto frame = frame::HartFrame::read(*answer, frame::HartFrame::kDeviceToMaster);
        // Two status bytes and the date come before the time of day.
        for (std::size_t i = 0; i < 4; ++i)
            frame->data[kTimeOfDay + i] = static_cast<uint8_t>(m_ticks >> (24 - 8 * i));
        const auto preambles = std::find_if(answer->begin(), answer->end(),
                                            [](uint8_t byte) { return byte != frame::HartFrame::kPreamble; });
        return frame->write(static_cast<int>(preambles - answer->begin()));
    }

private:
    static constexpr int kReadClock = 90;
    static constexpr std::size_t kTimeOfDay = 5;
    std::shared_ptr<frame::HartDevice> m_device;
    uint32_t m_ticks;
};

// The time of day keeps the device's ticks (1/32 ms): shown to the millisecond, and written back
// as read when the user sets the date. The clock is set only then: its time read at upload is
// behind by the time since.
TEST_F(FieldDevice, TheClockIsWrittenBackToTheTickAndOnlyWhenTheUserChangedIt) {
    constexpr uint32_t kTicks = 10750 * 32; // 10.75 s
    open(frame::SimulatedHartProfile{}, [&](std::shared_ptr<frame::HartDevice> simulated) {
        return std::make_shared<ClockStandingAt>(std::move(simulated), kTicks);
    });
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
    const auto list = parameters()->ParameterListManager();
    EXPECT_EQ(com::CDate(list->GetValueByName("CURRENT_TIME_OF_DAY")).toIso8601Millis(), "1899-12-30T00:00:10.750");
    std::ostringstream report;
    ASSERT_TRUE(frame::DtmReport::printDataSet(report, fdtFrame->GetParameters(kTag), {}));
    EXPECT_NE(report.str().find("  CURRENT_TIME_OF_DAY = 00:00:10.750\n"), std::string::npos) << report.str();

    std::size_t before = channel->record().size();
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    auto sent = commandsSent(before);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 89), 0) << "the clock was not changed";
    EXPECT_EQ(messages("The date and time of the device's clock were not changed; command 89 was not sent.").size(), 1u);

    list->SetValueByName("CURRENT_DATE", com::Variant(com::Date::fromParts(2025, 2, 3)), fdt::fdt_date);
    before = channel->record().size();
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    std::optional<Bytes> clock;
    for (const auto& request : frames(false, before))
        if (request.command == 89)
            clock = request.data;
    ASSERT_TRUE(clock);
    // Time-set code 1, the date set, the time of day read, two reserved bytes.
    EXPECT_EQ(*clock, (Bytes{1, 3, 2, 125, 0x00, 0x05, 0x3F, 0xC0, 0, 0}));

    // The device's answer to 89 is the clock the data set now holds: the next download leaves it.
    before = channel->record().size();
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    sent = commandsSent(before);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 89), 0);
}

// Whether the user changed the clock holds across a save and a reopen: a date set after the data
// set was saved and opened again is sent, as is one set and saved without closing; a clock only
// read long ago, saved and opened again, is left alone.
TEST_F(FieldDevice, TheClockTheUserChangedIsSentAcrossASaveAndReopen) {
    enum class When { Untouched, AfterTheReopen, SavedInTheSession };
    const struct {
        const char* name;
        When when;
        bool sent;
    } cases[] = {
        {"untouched, saved and opened again", When::Untouched, false},
        {"set after the data set was opened again", When::AfterTheReopen, true},
        {"set and saved without closing", When::SavedInTheSession, true},
    };
    const auto setDate = [&] {
        parameters()->ParameterListManager()->SetValueByName(
            "CURRENT_DATE", com::Variant(com::Date::fromParts(2025, 2, 3)), fdt::fdt_date);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(frame::SimulatedHartProfile{});
        ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
        if (c.when == When::SavedInTheSession)
            setDate();
        if (c.when == When::SavedInTheSession) {
            fdtFrame->SaveDtm(kTag);
        } else {
            ASSERT_TRUE(fdtFrame->CloseDtm(kTag, true));
            ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
            channel = fdtFrame->SetDeviceCommunication(kTag, device);
            ASSERT_TRUE(channel);
        }
        if (c.when == When::AfterTheReopen)
            setDate();
        const std::size_t before = channel->record().size();
        ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
        const auto sent = commandsSent(before);
        EXPECT_EQ(std::count(sent.begin(), sent.end(), 89), c.sent ? 1 : 0);
        EXPECT_EQ(messages("The date and time of the device's clock were not changed").empty(), c.sent);
        ASSERT_TRUE(fdtFrame->CloseDtm(kTag, false));
    }
}

// A long tag the device ends in blanks, or that is all blanks, is the device's own bytes: HART finds
// the device by them. A download of another change writes them back as read, and so does one
// after the data set was saved and opened again.
TEST_F(FieldDevice, ALongTagReadGoesBackInItsBytesAcrossASaveAndReopen) {
    for (const std::string& longTag : {std::string("LONG TAG WITH TRAILING BLANKS   "), std::string(32, ' ')}) {
        SCOPED_TRACE("\"" + longTag + "\"");
        frame::SimulatedHartProfile profile;
        profile.longTag = longTag;
        open(std::move(profile));
        ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
        std::optional<Bytes> read;
        for (const auto& answer : frames(true))
            if (answer.command == 20)
                read = Bytes(answer.data.begin() + 2, answer.data.end());
        ASSERT_EQ(read, std::optional(Bytes(longTag.begin(), longTag.end())));
        const auto writtenLongTag = [&](std::size_t from) {
            std::optional<Bytes> written;
            for (const auto& request : frames(false, from))
                if (request.command == 22)
                    written = request.data;
            return written;
        };
        for (const bool reopened : {false, true}) {
            SCOPED_TRACE(reopened ? "saved and opened again" : "as uploaded");
            if (reopened) {
                ASSERT_TRUE(fdtFrame->CloseDtm(kTag, true));
                ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
                channel = fdtFrame->SetDeviceCommunication(kTag, device);
                ASSERT_TRUE(channel);
            }
            ASSERT_EQ(parameters()->ParameterListManager()->SetValueByName("DAMP_VALUE",
                                                                           com::Variant(reopened ? 3.5 : 2.5),
                                                                           fdt::fdt_float),
                      "");
            const std::size_t before = channel->record().size();
            ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
            EXPECT_EQ(writtenLongTag(before), read);
            EXPECT_EQ(device->profile().longTag, longTag);
        }
        close();
    }
}

// A frame that edits one text hands the whole data set back in a document, which writes every
// NaN as "NaN" and a time to the millisecond. The NaNs and the time of day the device sent stay
// as they were read: the download writes their bytes back.
TEST_F(FieldDevice, ValuesTheFramesDocumentCannotCarryStayAsReadThroughSetParameters) {
    constexpr uint32_t kTicks = 0x70600EB9; // 16:21:57.606 and 25/32 ms
    auto profile = frame::SimulatedHartProfile{};
    profile.damping = std::bit_cast<float>(0x7FA00000u);
    profile.upperRange = std::bit_cast<float>(0xFFA00001u);
    profile.lowerRange = std::bit_cast<float>(0x7FC00000u);
    profile.upperSensorLimit = std::numeric_limits<float>::infinity();
    profile.lowerSensorLimit = -std::numeric_limits<float>::infinity();
    open(std::move(profile), [&](std::shared_ptr<frame::HartDevice> simulated) {
        return std::make_shared<ClockStandingAt>(std::move(simulated), kTicks);
    });
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "EDITED BY THE FRAME"));
    const auto list = parameters()->ParameterListManager();
    list->SetValueByName("CURRENT_DATE", com::Variant(com::Date::fromParts(2025, 2, 3)), fdt::fdt_date);

    const std::size_t before = channel->record().size();
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    std::map<int, Bytes> written;
    for (const auto& request : frames(false, before))
        written[request.command] = request.data;
    EXPECT_EQ(written[34], (Bytes{0x7F, 0xA0, 0x00, 0x00}));
    ASSERT_EQ(written[35].size(), 9u);
    EXPECT_EQ(Bytes(written[35].begin() + 1, written[35].end()),
              (Bytes{0xFF, 0xA0, 0x00, 0x01, 0x7F, 0xC0, 0x00, 0x00}));
    ASSERT_EQ(written[89].size(), 10u);
    EXPECT_EQ(Bytes(written[89].begin() + 4, written[89].begin() + 8), (Bytes{0x70, 0x60, 0x0E, 0xB9}));
    EXPECT_EQ(device->profile().message, "EDITED BY THE FRAME");
}

// A text the frame sets that its field cannot carry as written stops it before anything is sent:
// cut or replaced, the device would hold another text. One longer than its field and a character
// its field's set lacks are refused as the document enters. The user reads which variable and why.
TEST_F(FieldDevice, ATextItsFieldCannotCarryStopsTheDownloadBeforeAnythingIsSent) {
    const struct {
        const char* what;
        const char* name;
        std::string text;
        bool refusedOnEntry;
        std::string why;
    } cases[] = {
        {"ASCII longer than its field", "LONG_TAG", std::string(40, 'L'), true,
         "LONG_TAG: The text \"" + std::string(40, 'L') + "\" has 40 characters; its field holds 32."},
        {"packed ASCII longer than its field", "DESCRIPTOR", "SEVENTEEN LETTERS", true,
         "DESCRIPTOR: The text \"SEVENTEEN LETTERS\" has 17 characters; its field holds 16."},
        {"packed ASCII outside its set", "MESSAGE", "50% {HOT}", true,
         "MESSAGE: The character \"{\" has no place in the field's character set (packed ASCII)."},
        {"a character without a code", "LONG_TAG", "\u03A9-SENSOR", true,
         "LONG_TAG: The character \"\u03A9\" has no place in the field's character set (ISO Latin-1)."},
        {"the euro sign in the long tag", "LONG_TAG", "\u20AC-SENSOR", true,
         "LONG_TAG: The character \"\u20AC\" has no place in the field's character set (ISO Latin-1)."},
        {"a C1 control character, named by its code as C0 ones are", "LONG_TAG", "TAG\u0085END", true,
         "LONG_TAG: The character U+0085 has no place in the field's character set (ISO Latin-1)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(frame::SimulatedHartProfile{});
        ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
        const auto held = device->profile();
        const std::size_t before = channel->record().size();
        EXPECT_EQ(fdtFrame->SetParameterText(kTag, c.name, c.text), !c.refusedOnEntry) << out.str();
        if (!c.refusedOnEntry) {
            EXPECT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(false)) << out.str();
        }
        EXPECT_EQ(commandsSent(before), std::vector<int>{}) << "nothing sent";
        EXPECT_NE(out.str().find(c.why), std::string::npos) << out.str();
        EXPECT_EQ(device->profile().longTag, held.longTag);
        EXPECT_EQ(device->profile().message, held.message);
        EXPECT_EQ(device->profile().descriptor, held.descriptor);
        close();
        out.str({});
    }
}

// A data set never read holds "-/-" for its texts, as for its dates: no value. A download of it
// refuses the command that would carry such a text beside an entered date, naming each value
// without one in the one message, and sends nothing; the device keeps its own texts. Entered,
// the texts go out, "-/-" typed by the user as that text.
TEST_F(FieldDevice, TextsNeverReadNorEnteredAreNotWrittenAsTheMarkOfNoValue) {
    open(frame::SimulatedHartProfile{});
    const auto held = device->profile();
    auto list = parameters()->ParameterListManager();
    const auto setDate = [&](const char* name, int day) {
        list->SetValueByName(name, com::Variant(com::Date::fromParts(2026, 12, day)), fdt::fdt_date);
    };
    setDate("DATE", 1);
    setDate("CURRENT_DATE", 20);
    std::size_t before = channel->record().size();
    EXPECT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(false)) << out.str();
    // A DTM that never met the device reads its identity first, for the revision its list is
    // built for; nothing is written.
    EXPECT_EQ(commandsSent(before), std::vector<int>{0}) << "nothing sent but the identity's read";
    // The tag is the frame's; the descriptor no one gave.
    for (const char* name : {"DESCRIPTOR"})
        EXPECT_NE(out.str().find(std::string("command 18: ") + name +
                                 ": The value was never read from the device nor entered"),
                  std::string::npos)
            << name << "\n" << out.str();
    EXPECT_EQ(out.str().find("\"-/-\""), std::string::npos) << "no text goes out as the mark";
    EXPECT_EQ(device->profile().message, held.message);
    EXPECT_EQ(device->profile().tag, held.tag);
    EXPECT_EQ(device->profile().descriptor, held.descriptor);
    EXPECT_EQ(device->profile().longTag, held.longTag);
    close();
    out.str({});

    open(frame::SimulatedHartProfile{});
    list = parameters()->ParameterListManager();
    setDate("DATE", 1);
    list->SetValueByName("TAG", com::Variant(std::string("PT-101")), fdt::fdt_packedAscii);
    list->SetValueByName("DESCRIPTOR", com::Variant(std::string("-/-")), fdt::fdt_packedAscii);
    before = channel->record().size();
    EXPECT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    const auto sent = commandsSent(before);
    EXPECT_NE(std::find(sent.begin(), sent.end(), 18), sent.end()) << out.str();
    EXPECT_EQ(std::find(sent.begin(), sent.end(), 17), sent.end()) << "the message was never read nor entered";
    EXPECT_EQ(device->profile().tag, "PT-101");
    EXPECT_EQ(device->profile().descriptor, "-/-");
    EXPECT_EQ(device->profile().message, held.message);
}

// A fresh data set whose user entered values in several commands, each beside values no one
// gave: one download says every value that blocks it, command by command, in its one message,
// and sends nothing but the identity's read.
TEST_F(FieldDevice, AFreshDataSetsRefusedDownloadNamesEveryBlockingValueAtOnce) {
    const auto neverGiven = [](int command, const char* name) {
        return "command " + std::to_string(command) + ": " + name +
               ": The value was never read from the device nor entered: there is no value to write";
    };
    open(frame::SimulatedHartProfile{});
    const auto list = parameters()->ParameterListManager();
    list->SetValueByName("DATE", com::Variant(com::Date::fromParts(2026, 12, 1)), fdt::fdt_date);
    list->SetValueByName("CURRENT_DATE", com::Variant(com::Date::fromParts(2026, 12, 20)), fdt::fdt_date);
    list->SetValueByName("UPPER_RANGE_VALUE", com::Variant(100.0f), fdt::fdt_float);
    const std::size_t before = channel->record().size();
    EXPECT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(false)) << out.str();
    EXPECT_EQ(commandsSent(before), std::vector<int>{0}) << "nothing sent but the identity's read";
    std::vector<std::string> errors;
    for (const auto& notice : fdtFrame->notices())
        if (notice.starts_with("Error [" + kTag + "]: The download cannot write "))
            errors.push_back(notice);
    ASSERT_EQ(errors.size(), 1u) << out.str();
    EXPECT_EQ(errors.front(), "Error [" + kTag + "]: The download cannot write " + neverGiven(18, "TAG") + "; " +
                                  neverGiven(18, "DESCRIPTOR") + "; " +
                                  neverGiven(35, "PV_RANGE_UNITS_CODE") + "; " + neverGiven(35, "LOWER_RANGE_VALUE") +
                                  "; " + neverGiven(89, "CURRENT_TIME_OF_DAY") + ".");
}

// The frame's editor sets the tag both in the TAG variable and in the document's tag, which the
// DTM takes over the variable: the download writes the new tag and the compare finds it written.
TEST_F(FieldDevice, ATagTheFrameSetsIsWrittenAndComparesEqual) {
    open(frame::SimulatedHartProfile{});
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "TAG", "NEW-TAG"));
    EXPECT_EQ(com::CStr(parameters()->ParameterListManager()->GetValueByName("TAG")), "NEW-TAG");
    EXPECT_EQ(fdtFrame->CompareOnline(kTag), std::optional<int32_t>(2)) << "the tag differs";
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    EXPECT_EQ(device->profile().tag, "NEW-TAG");
    EXPECT_EQ(fdtFrame->CompareOnline(kTag), std::optional<int32_t>(1));
}

// A device that refused its clock (90) leaves the data set's clock without a value. A clock the
// user enters there, saved before the download (which clears the change marks), is written; with
// one half entered, the download refuses 89 naming the other half, and sends nothing.
TEST_F(FieldDevice, AClockEnteredWhereNoneWasReadIsWrittenAndHalfAClockIsRefused) {
    const struct {
        const char* what;
        bool withTime;
    } cases[] = {{"date and time", true}, {"the date alone", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto profile = frame::SimulatedHartProfile{};
        profile.notImplemented = {90};
        open(std::move(profile));
        ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
        const auto list = parameters()->ParameterListManager();
        list->SetValueByName("CURRENT_DATE", com::Variant(com::Date::fromParts(2026, 12, 20)), fdt::fdt_date);
        if (c.withTime)
            list->SetValueByName("CURRENT_TIME_OF_DAY", com::Variant(com::Date::fromParts(1899, 12, 30, 10, 0, 0)),
                                 fdt::fdt_time);
        fdtFrame->SaveDtm(kTag);
        const std::size_t before = channel->record().size();
        EXPECT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(c.withTime)) << out.str();
        std::optional<Bytes> clock;
        for (const auto& request : frames(false, before))
            if (request.command == 89)
                clock = request.data;
        if (c.withTime) {
            ASSERT_TRUE(clock);
            // Time-set code 1, 2026-12-20, 10:00:00 in 1/32 ms, two reserved bytes.
            EXPECT_EQ(*clock, (Bytes{1, 20, 12, 126, 0x44, 0xAA, 0x20, 0x00, 0, 0}));
            EXPECT_TRUE(messages("The date and time of the device's clock were not changed").empty());
        } else {
            EXPECT_FALSE(clock);
            EXPECT_EQ(commandsSent(before), std::vector<int>{})
                << "nothing written, and the identity was read on this connection by the upload";
            EXPECT_NE(out.str().find("The download cannot write command 89: CURRENT_TIME_OF_DAY: The value was never "
                                     "read from the device nor entered: there is no value to write."),
                      std::string::npos)
                << out.str();
        }
        close();
        out.str({});
    }
}

// A generic DTM in front of a device replaced by one of another type says so once, naming the
// new device's identity (its manufacturer and device type), and the download goes on.
TEST_F(FieldDevice, ADeviceTypeChangedUnderTheGenericDtmIsToldOnceWithTheDevicesIdentity) {
    open(frame::SimulatedHartProfile{});
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
    // The device is replaced in front of the DTM: the frame takes the channel away and hands it one
    // in front of the new device.
    ASSERT_TRUE(fdtFrame->ReleaseCommunication(kTag)) << out.str();
    auto replacement = frame::SimulatedHartProfile{};
    replacement.expandedDeviceType = 64002;
    device = std::make_shared<frame::SimulatedHartDevice>(replacement);
    channel = fdtFrame->SetDeviceCommunication(kTag, device);
    ASSERT_TRUE(channel);
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    std::vector<std::string> told;
    for (const auto& notice : fdtFrame->notices())
        if (notice.find("The device type of this DTM changed from") != std::string::npos)
            told.push_back(notice);
    ASSERT_EQ(told.size(), 1u) << out.str();
    EXPECT_NE(told.front().find("changed from [250-1] to [250-2]"), std::string::npos) << told.front();
}

// A long tag is read in the character set it is written in: bytes 0x80 to 0x9F (no Windows
// characters) come back as they were read, and a download after a change of another text writes
// them byte for byte.
TEST_F(FieldDevice, ALongTagReadGoesBackByteForByte) {
    frame::SimulatedHartProfile profile;
    // Characters the device holds one byte each: 80, 9F and E9.
    profile.longTag = "PUMP\u0080" "3 \u009F\u00E9";
    open(profile);
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
    EXPECT_EQ(com::CStr(parameters()->ParameterListManager()->GetValueByName("LONG_TAG")), "PUMP\u0080" "3 \u009F\u00E9");
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "CHANGED"));
    const std::size_t before = channel->record().size();
    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true)) << out.str();
    std::map<int, Bytes> written;
    for (const auto& request : frames(false, before))
        written[request.command] = request.data;
    ASSERT_EQ(written[22].size(), 32u);
    EXPECT_EQ(Bytes(written[22].begin(), written[22].begin() + 9),
              (Bytes{'P', 'U', 'M', 'P', 0x80, '3', ' ', 0x9F, 0xE9}));
    EXPECT_EQ(device->profile().longTag, profile.longTag);
    EXPECT_EQ(device->profile().message, "CHANGED");
}

// A value the data set cannot store (a control character XML 1.0 cannot hold) is refused as it
// enters through the frame's document (whose own text cannot hold it either): the data set keeps
// what it held, and the stored data set opens again.
TEST_F(FieldDevice, AValueTheDataSetCannotStoreIsRefusedWhereItEnters) {
    const struct {
        const char* what;
        const char* name;
        std::string text;
    } cases[] = {
        {"a control character", "LONG_TAG", "TANK\x01" "7"},
        {"escape in the comment", "ZEB_COMMENT", "line\x1B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(frame::SimulatedHartProfile{});
        ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << out.str();
        const auto list = parameters()->ParameterListManager();
        const std::string held = com::CStr(list->GetValueByName(c.name));
        EXPECT_FALSE(fdtFrame->SetParameterText(kTag, c.name, c.text));
        EXPECT_EQ(com::CStr(list->GetValueByName(c.name)), held);
        ASSERT_TRUE(fdtFrame->CloseDtm(kTag)) << out.str();
        fdtFrame.reset();
        // The stored data set opens again, with the value it held.
        fdtFrame = std::make_shared<frame::FdtFrame>(project.path() / std::to_string(opened),
                                                     frame::UserInformation{4, "Ann", "Plant"}, out);
        plinth::UserMessageService::processWide()->SetSink(fdtFrame);
        ASSERT_TRUE(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag)) << out.str();
        EXPECT_EQ(com::CStr(parameters()->ParameterListManager()->GetValueByName(c.name)), held);
        EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
        fdtFrame.reset();
        out.str({});
    }
}

// An infinity in a float that is no device variable stays a float: the next answer's number
// lands in it.
TEST_F(FieldDevice, AFloatAnsweredAsInfinityTakesTheNextNumber) {
    open(frame::SimulatedHartProfile{});
    device->profile().upperRange = std::numeric_limits<float>::infinity();
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
    const auto list = parameters()->ParameterListManager();
    EXPECT_EQ(list->GetTypeByName("UPPER_RANGE_VALUE"), fdt::fdt_float);
    device->profile().upperRange = 1.0f;
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
    EXPECT_EQ(com::CDbl(list->GetValueByName("UPPER_RANGE_VALUE")), 1.0);
    EXPECT_EQ(list->GetTypeByName("UPPER_RANGE_VALUE"), fdt::fdt_float);
}

} // namespace
