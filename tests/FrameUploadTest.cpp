// The upload road as a frame drives it, from end to end: the stand-in frame hosts the DTM in
// front of the parent channel and the simulated HART 7 device, on the loop's manual clock, and
// reads, changes, compares and writes the data set through the DTM's FDT interfaces; faults of
// the device and the channel end the upload without losing what was read.
#include "PandevComm/Registration.h"
#include "StreamPort/Registration.h"
#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Registration.h"
#include "core/hart/CommandSequencer.h"
#include "core/parameters/ParameterManager.h"
#include "fdt/DtmParameterDocument.h"
#include "frame/channel/FaultScenario.h"
#include "frame/channel/ParentChannel.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/host/DtmReport.h"
#include "frame/host/FdtFrame.h"
#include "frame/host/UnitTexts.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "os/Paths.h"
#include "os/testing/TempFolder.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/Registration.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::string kTag = "HART-1";

// The simulated device behind a spy: the command of every request that reached it, and when.
class SpyDevice : public frame::HartDevice {
public:
    // The time is that of the loop's manual clock, so the gap between two arrivals is an exact
    // number a test can compare, whatever the speed of the machine.
    struct Arrival {
        int command = 0;
        int64_t atMs = 0;
    };
    std::optional<frame::HartBytes> answer(std::span<const uint8_t> request) override {
        // Only what reads as a frame from master to device is recorded. Other bytes still go on to
        // the device, which decides about them, but leave no arrival.
        if (const auto frame = frame::HartFrame::read(request, frame::HartFrame::kMasterToDevice)) {
            int command = frame->command;
            // An extended command carries its real number in the first two data bytes, high byte
            // first: 0x02 0x00 gives (2 << 8) | 0 = 512, the number the upload test expects. With
            // fewer than two data bytes the frame's own command number is kept.
            if (command == frame::SimulatedHartDevice::kExtendedCommand && frame->data.size() >= 2)
                command = (frame->data[0] << 8) | frame->data[1];
            // The arrival is noted before the device answers, so a request that gets no answer or
            // a busy answer counts as a send too. The fault cases below count their repeats on
            // this.
            arrivals.push_back({command, testenv::clock().nowMs()});
        }
        return device.answer(request);
    }
    std::vector<int> commands() const {
        std::vector<int> numbers;
        for (const Arrival& arrival : arrivals)
            numbers.push_back(arrival.command);
        return numbers;
    }
    // Repeats of a command stay separate entries in order of arrival, so the result gives both the
    // number of sends and the waits between them.
    std::vector<int64_t> arrivalsOf(int command) const {
        std::vector<int64_t> times;
        for (const Arrival& arrival : arrivals)
            if (arrival.command == command)
                times.push_back(arrival.atMs);
        return times;
    }

    frame::SimulatedHartDevice device;
    std::vector<Arrival> arrivals;
};

// The data set's lines as the frame lists them.
std::string listed(const std::string& parameters) {
    // Built on the first call and kept for the later ones, as the table does not change between
    // listings.
    static const frame::UnitTexts units;
    std::ostringstream out;
    // A failed print is reported without ending the function, so the caller still gets the text
    // listed so far and can show it.
    EXPECT_TRUE(frame::DtmReport::printDataSet(out, parameters, [&](std::string_view name, long code) {
        return units.text(name, code);
    }));
    return out.str();
}

// Expected texts are looked up by number in the resources, so the tests do not repeat their
// wording.
std::string resourceText(long number) {
    return plinth::ResourceServer().GetText(number, os::programFolder() + "\\PandevResources");
}

// One DTM the frame hosts in front of a channel and a spied device of its own.
class FrameUpload : public ::testing::Test {
protected:
    // The order matters: the classes are registered and the service entries written before open()
    // asks the frame for a DTM by its ProgId. The environment variable already points at the
    // folder, as it was set when the fixture's members were built.
    void SetUp() override {
        auto& registry = com::ClassRegistry::instance();
        plinth::registerClasses(registry);
        PandevComm::registerClasses(registry);
        StreamPort::registerClasses(registry);
        PandevDtm::registerClasses(registry);
        serviceEntries.write(std::filesystem::path("Kestrin DTM") / "ServiceEntries" / "ServiceEntries.xml",
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ServiceEntriesList>\r\n"
                             "<CommonEntries Key=\"AuditTrail\" Value=\"1\"/>\r\n</ServiceEntriesList>\r\n");
        open();
    }
    void TearDown() override { close(); }

    // A frame of its own over a project folder of its own: nothing of an earlier DTM is loaded.
    void open() {
        // The counter goes up before its use: SetUp opens folder "1", and a test that calls
        // close() and open() again goes on with "2", "3" and so on.
        const auto folder = project.path() / std::to_string(++opened);
        fdtFrame = std::make_shared<frame::FdtFrame>(folder, frame::UserInformation{4, "Ann", "Plant"}, out);
        // The message service is one for the whole process, so each new frame has to put itself in
        // as the sink; otherwise notices would still go to the frame before it.
        plinth::UserMessageService::processWide()->SetSink(fdtFrame);
        main = std::dynamic_pointer_cast<PandevDtm::Main>(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
        ASSERT_TRUE(main);
        // A new spy for each DTM starts with no arrivals and no faults, so counts of sends belong
        // to the current DTM alone.
        device = std::make_shared<SpyDevice>();
        channel = fdtFrame->SetDeviceCommunication(kTag, device);
        ASSERT_TRUE(channel);
    }
    void close() {
        // A test may have closed the DTM itself, or open() may have stopped early; the check lets
        // TearDown run in both cases without closing a DTM that is not there.
        if (fdtFrame && fdtFrame->Dtm(kTag)) {
            EXPECT_TRUE(fdtFrame->CloseDtm(kTag, false));
        }
        // The DTM's reference goes before the frame's. The device and the channel are left as they
        // are until open() replaces them.
        main.reset();
        fdtFrame.reset();
    }

    // Asked anew from the current main on each call, since a reopened DTM has another kernel and
    // another manager.
    std::shared_ptr<PandevDtm::ParameterManager> parameters() const {
        return std::dynamic_pointer_cast<PandevDtm::ParameterManager>(main->DtmKernel()->ParameterManager());
    }
    std::string dataSet() { return listed(fdtFrame->GetParameters(kTag)); }
    // The whole line must match, and only the current frame's notices are searched; those of an
    // earlier DTM went with its frame.
    bool noticed(const std::string& line) const {
        const auto& notices = fdtFrame->notices();
        return std::find(notices.begin(), notices.end(), line) != notices.end();
    }
    bool audited(long text) const {
        const std::string wanted = resourceText(text);
        const auto& trail = fdtFrame->auditTrail();
        // An empty text is found in any string, so a number without a resource text has to count
        // as not audited, or the check would pass for nothing.
        return !wanted.empty() && std::any_of(trail.begin(), trail.end(), [&](const std::string& document) {
                   return document.find(wanted) != std::string::npos;
               });
    }

    os::testing::TempFolder project;
    int opened = 0;
    os::testing::TempFolder serviceEntries;
    // Declared after serviceEntries because it reads that folder's path when it is built; members
    // are built in the order of their declaration.
    os::testing::EnvironmentScope serviceEntriesPath{"ServiceEntriesPath", serviceEntries.path().string()};
    std::ostringstream out;
    std::shared_ptr<SpyDevice> device;
    std::shared_ptr<frame::FdtFrame> fdtFrame;
    std::shared_ptr<PandevDtm::Main> main;
    std::shared_ptr<frame::ParentChannel> channel;
};

TEST_F(FrameUpload, TheMainJobUploadsChangesComparesDownloadsAndComparesAgain) {
    ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
    // Twelve requests: the connect's 0 and eleven of the upload list. 512 is an extended command,
    // shown by the number the spy takes from its data bytes.
    EXPECT_EQ(device->commands(), (std::vector<int>{0, 0, 3, 12, 13, 14, 15, 16, 20, 90, 512, 38}))
        << "the connect's command 0, then the upload list";
    // Progress from the connect on, in steps of 9 %; the last step's 100 % comes with the bar hidden.
    std::vector<std::string> progress;
    for (const std::string& notice : fdtFrame->notices())
        if (notice.starts_with("Progress [HART-1]: "))
            progress.push_back(notice.substr(std::string_view("Progress [HART-1]: ").size()));
    std::vector<std::string> expected;
    // The twelve commands move the bar by 9 % each: eleven visible lines from 9 to 99, and the
    // twelfth step, 108, is capped at 100 and comes with the bar hidden.
    for (int percent = 9; percent <= 99; percent += 9)
        expected.push_back(" " + std::to_string(percent) + " %");
    expected.insert(expected.end(), {"hidden at 100 %", "hidden"});
    EXPECT_EQ(progress, expected);
    EXPECT_TRUE(noticed("Upload finished F1: True"));
    const std::string uploaded = dataSet();
    // The degree literal is split before the C because a hex escape takes in all hex digits that
    // follow it: \xB0C would be read as one character.
    for (const char* line : {"  TAG = \"SIM-7\"\n", "  LONG_TAG = \"SIM-7 simulated HART device\"\n",
                             "  MESSAGE = \"SIMULATED HART DEVICE\"\n", "  PV = 50\n", "  PV_UNITS = 57 (%)\n",
                             "  SV_UNITS = 32 (\xC2\xB0" "C)\n", "  UNIV_CMD_REV = 7\n"})
        EXPECT_NE(uploaded.find(line), std::string::npos) << line << uploaded;

    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "WRITTEN BY THE FRAME"));
    // The compare answers 2 when the data set and the device differ and 1 when they agree, as
    // after the download below. The change so far is in the DTM's data set only; the next line
    // shows that comparing wrote nothing to the device.
    EXPECT_EQ(fdtFrame->CompareOnline(kTag), std::optional<int32_t>(2)) << "the message differs";
    EXPECT_EQ(device->device.profile().message, "SIMULATED HART DEVICE");

    ASSERT_EQ(fdtFrame->DownloadDataSet(kTag), std::optional<bool>(true));
    EXPECT_TRUE(noticed("Download finished F2: True"));
    EXPECT_EQ(device->device.profile().message, "WRITTEN BY THE FRAME");
    EXPECT_EQ(fdtFrame->CompareOnline(kTag), std::optional<int32_t>(1));
    EXPECT_EQ(parameters()->LockCount(), 0);
    // The test closes the DTM itself to check the answer; close() in TearDown then finds no DTM
    // under the tag.
    EXPECT_TRUE(fdtFrame->CloseDtm(kTag, true));
}

// Each fault ends the upload as a frame expects, keeps what was read before it and leaves the
// engine at rest; the next upload from the healthy device succeeds.
TEST_F(FrameUpload, AFaultEndsTheUploadWithTheValuesReadBeforeItAndTheEngineAtRest) {
    // The fields are the fault's name, the answer expected from the upload and how often command
    // 13 reaches the device. Busy succeeds on the third send; timeout gives up after the fourth;
    // an error is not repeated; abort stops the command before the device sees it.
    struct Case {
        const char* fault;
        bool uploaded;
        int sendsOf13;
    } cases[] = {
        {"busy", true, 3},
        {"timeout", false, 4},
        {"error", false, 1},
        {"abort", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // A new DTM, device and channel for each case, so no fault, value or arrival of the case
        // before it is left. The DTM from SetUp is closed unused.
        close();
        open();
        // The device differs from the default data set in what each command reads.
        auto& profile = device->device.profile();
        profile.message = "READ BY COMMAND TWELVE";
        profile.tag = "TAG-13";
        profile.longTag = "LONG TAG OF COMMAND 20";
        // 42.5 has an exact binary form, so the float comes back as the text "42.5" with no
        // rounding digits.
        profile.variables[0].value = 42.5f;
        // The fault is set only after open(), as it may concern the device or the channel and both
        // must exist. A name added to the table must be one parse knows, since its result is
        // dereferenced at once.
        frame::FaultScenario::parse(c.fault)->applyTo(device->device, *channel);
        std::map<std::string, std::string> before;
        // The defaults of what command 13 and later commands read are kept here, to show after a
        // failed upload that they were not touched.
        for (const char* name : {"TAG", "LONG_TAG", "FINAL_ASSY_NUMBER"})
            before[name] = com::CStr(parameters()->ParameterListManager()->GetValueByName(name));
        const int64_t startMs = testenv::clock().nowMs();

        EXPECT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(c.uploaded));
        // Taken now, before the healthy upload at the end of the case sends command 13 again.
        const auto sends = device->arrivalsOf(13);
        EXPECT_EQ(static_cast<int>(sends.size()), c.sendsOf13);
        const auto manager = parameters();
        // The failed action's disconnect is on its way; nothing else is.
        EXPECT_TRUE(testenv::loop().waitUntil([&] { return manager->onlineRequests().Count() == 0; }, 1000));
        // At rest means that nothing holds a lock and no online request, method entry or sequencer
        // request is left. These are checked after the wait, because the disconnect counts as an
        // online request until it is done.
        EXPECT_EQ(manager->LockCount(), 0);
        EXPECT_EQ(manager->onlineRequests().Count(), 0);
        EXPECT_EQ(manager->methodEntries().Count(), 0);
        EXPECT_EQ(manager->CommandSequencer()->Requests()->Count(), 0);
        // No action is left running either: the next upload below is accepted.
        // What commands 0, 3 and 12 read stands in the data set; what the later ones would
        // have read does not.
        const auto list = manager->ParameterListManager();
        const auto value = [&](const char* name) { return com::CStr(list->GetValueByName(name)); };
        EXPECT_EQ(value("UNIV_CMD_REV"), "7");
        EXPECT_EQ(value("PV"), "42.5");
        EXPECT_EQ(value("MESSAGE"), "READ BY COMMAND TWELVE");
        EXPECT_FALSE(fdtFrame->GetParameters(kTag).empty());
        // Busy only delays the upload, so the checks of a failed one and the second upload do not
        // apply.
        if (c.uploaded) {
            EXPECT_EQ(value("TAG"), "TAG-13");
            continue;
        }
        for (const char* name : {"TAG", "LONG_TAG", "FINAL_ASSY_NUMBER"})
            EXPECT_EQ(value(name), before.at(name)) << "unchanged: " << name;
        EXPECT_TRUE(noticed("Upload finished F1: False"));
        EXPECT_TRUE(audited(1606)) << "the failed upload is in the audit trail";
        const std::string fault = c.fault;
        if (fault == "timeout") {
            // Four sends leave three gaps. Each is the channel's reply timeout followed by the
            // wait before the repeat, so the check fails if the DTM repeats too early or too late.
            for (std::size_t i = 1; i < sends.size(); ++i)
                EXPECT_EQ(sends[i] - sends[i - 1], frame::ParentChannel::kDefaultReplyTimeoutMs + 1000 + 1)
                    << "a second after the no-response answer";
        } else if (fault == "error") {
            EXPECT_EQ(device->commands().back(), 13) << "nothing is sent after command 13";
            // The clock is manual, so a wait of a second before a repeat would show in full in
            // this difference.
            EXPECT_LT(testenv::clock().nowMs() - startMs, 1000) << "no retry wait";
        } else {
            EXPECT_EQ(device->commands().back(), 12) << "command 13 never reached the device";
            EXPECT_TRUE(noticed("Error [HART-1]: " + resourceText(1608)));
        }

        // Faults are cleared on both sides, since applyTo was given both. The same DTM is used
        // again without reopening, and TAG, which still had its default, now takes the device's
        // value.
        device->device.clearFaults();
        channel->clearFaults();
        EXPECT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true)) << "the healthy device is read";
        EXPECT_EQ(com::CStr(parameters()->ParameterListManager()->GetValueByName("TAG")), "TAG-13");
    }
}

TEST_F(FrameUpload, TheFrameChangesATextOfTheDataSetThroughSetParameters) {
    ASSERT_TRUE(fdtFrame->SetParameterText(kTag, "MESSAGE", "CHANGED BY THE FRAME"));
    EXPECT_NE(dataSet().find("  MESSAGE = \"CHANGED BY THE FRAME\"\n"), std::string::npos);
    EXPECT_EQ(fdtFrame->notices().back(), "Set [HART-1] MESSAGE = \"CHANGED BY THE FRAME\"");

    // PV holds a number, so it is refused with the same answer as a name that does not exist. The
    // last check shows that neither refusal changed the text set before.
    EXPECT_FALSE(fdtFrame->SetParameterText(kTag, "PV", "1"));
    EXPECT_EQ(fdtFrame->notices().back(), "Set [HART-1] PV: the data set has no text variable of that name");
    EXPECT_FALSE(fdtFrame->SetParameterText(kTag, "NO_SUCH_VARIABLE", "1"));
    EXPECT_NE(dataSet().find("  MESSAGE = \"CHANGED BY THE FRAME\"\n"), std::string::npos);
}

// A long tag keeps its blanks, national characters and the characters a stored data set holds as
// references; a control code the stored data set cannot hold as a character is held as its picture,
// so the data set saved after the upload opens again with it and every other value.
TEST_F(FrameUpload, ALongTagWithACodeTheStoredDataSetCannotHoldIsHeldAsItsPictureAndTheDataSetOpensAgain) {
    // Tab, line feed and carriage return stay, as XML 1.0 admits them. Other control codes move up
    // by 0x2400: 0x01 becomes U+2401 and 0x1F becomes U+241F. The literals are split before CD
    // because C and D are hex digits and would join the escape.
    const struct {
        const char* what;
        std::string longTag;
        std::string stored;
    } cases[] = {
        {"blanks and a national character", "SIM 7 \xC3\xA9t\xC3\xA9", "SIM 7 \xC3\xA9t\xC3\xA9"},
        {"tab, line feed and carriage return", "A\tB\nC\rD", "A\tB\nC\rD"},
        {"a control character", "AB\x01" "CD", "AB\u2401" "CD"},
        {"the last control character", "AB\x1F" "CD", "AB\u241F" "CD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        close();
        open();
        device->device.profile().longTag = c.longTag;
        device->device.profile().message = "KEPT IN THE DATA SET";
        ASSERT_EQ(fdtFrame->UploadDataSet(kTag), std::optional<bool>(true));
        // The picture already stands in the data set after the upload, before anything is stored,
        // so saving and loading must both leave it alone.
        EXPECT_EQ(com::CStr(parameters()->ParameterListManager()->GetValueByName("LONG_TAG")), c.stored);
        ASSERT_TRUE(fdtFrame->CloseDtm(kTag, true));
        main.reset();

        // Opened by the same frame over the same project folder, so the stored data set is loaded;
        // open() would have taken a new, empty folder.
        main = std::dynamic_pointer_cast<PandevDtm::Main>(fdtFrame->OpenDtm(PandevDtm::Main::ProgId, kTag));
        ASSERT_TRUE(main);
        const auto list = parameters()->ParameterListManager();
        EXPECT_EQ(com::CStr(list->GetValueByName("LONG_TAG")), c.stored);
        EXPECT_EQ(com::CStr(list->GetValueByName("MESSAGE")), "KEPT IN THE DATA SET");
    }
}

// Names are matched in their exact case, and a variable that holds another kind of code is no
// unit. For such a name the text is empty even when the number, like 57, is a unit code elsewhere.
TEST(UnitTexts, TheUnitCodesOfTheDefaultDefinitionsReadAsTheCommonTablesName) {
    const frame::UnitTexts units;
    for (const char* name : {"PV_UNITS", "QV_UNITS", "SENSOR_LIMITS_UNITS", "PV_RANGE_UNITS_CODE", "UNITS_CODE_SLOT7"})
        EXPECT_TRUE(units.holdsUnit(name)) << name;
    for (const char* name : {"PV", "XFER_FNCT_CODE", "MFR_ID", "pv_units"})
        EXPECT_FALSE(units.holdsUnit(name)) << name;
    EXPECT_EQ(units.text("PV_UNITS", 57), "%");
    EXPECT_EQ(units.text("SV_UNITS", 32), "\xC2\xB0" "C");
    EXPECT_EQ(units.text("PV", 57), "");
}

TEST(UnitTexts, EachValueOfTheDefaultDefinitionsFindsTheVariableOfItsUnitCode) {
    const frame::UnitTexts units;
    // An empty second name means that the value has no unit variable. Several values can share
    // one, as UPPER_SENSOR_LIMIT and MIN_SPAN do, and slot values go by their slot number.
    const std::pair<const char*, const char*> pairs[] = {
        {"PV", "PV_UNITS"},
        {"QV", "QV_UNITS"},
        {"DEV_VAR_VAL_SLOT3", "UNITS_CODE_SLOT3"},
        {"UPPER_SENSOR_LIMIT", "SENSOR_LIMITS_UNITS"},
        {"MIN_SPAN", "SENSOR_LIMITS_UNITS"},
        {"LOWER_RANGE_VALUE", "PV_RANGE_UNITS_CODE"},
        {"DAMP_VALUE", ""},
        {"PV_CURR", ""},
        {"PV_UNITS", ""},
        {"DEV_VAR_VAL_SLOT9", ""},
    };
    for (const auto& [value, unitCode] : pairs)
        EXPECT_EQ(units.unitCodeOf(value), unitCode) << value;
}

} // namespace
