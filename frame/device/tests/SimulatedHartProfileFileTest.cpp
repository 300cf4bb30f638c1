// Profile files of the simulated device, read through the real XML layer and its schema.

#include "frame/device/SimulatedHartProfileFile.h"

#include "com/Error.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/tests/support/HartWire.h"
#include "os/Paths.h"
#include "os/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <optional>

using frame::SimulatedHartDevice;
using frame::SimulatedHartProfile;
using frame::SimulatedHartProfileFile;
using namespace frame::testing;

namespace {

std::string profileText(const std::string& body, const std::string& rootAttributes = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<SimulatedHartDevice xmlns=\"x-schema:SimulatedHartDeviceSchema.xml\"" +
           rootAttributes + ">" + body + "</SimulatedHartDevice>\n";
}

TEST(SimulatedHartProfileFileTest, AProfileFileChangesWhatItNames) {
    os::testing::TempFolder folder;
    const auto file = folder.write("device.xml", profileText(R"(
        <Identity manufacturerId="38" expandedDeviceType="9730" deviceId="4660" loopCurrentEnabled="false"/>
        <Texts tag="FT-201" date="2023-11-05"/>
        <Range units="12" upper="250" lower="-50.5"/>
        <Variables pv="4" sv="250" tv="250" qv="250">
          <Variable code="4" classification="65" units="12" value="125"/>
        </Variables>
        <Status device="128" additional="0100FF"/>)",
                                                             " revision=\"5\""));
    const SimulatedHartProfile profile = SimulatedHartProfileFile::load(file);
    EXPECT_EQ(profile.revision, 5);
    EXPECT_EQ(profile.manufacturerId, 38);
    EXPECT_EQ(profile.expandedDeviceType, 9730);
    EXPECT_EQ(profile.deviceId, 4660u);
    EXPECT_FALSE(profile.loopCurrentEnabled);
    EXPECT_EQ(profile.tag, "FT-201");
    EXPECT_EQ(profile.date, (frame::HartDate{5, 11, 2023}));
    EXPECT_EQ(profile.rangeUnits, 12);
    EXPECT_EQ(profile.upperRange, 250.0f);
    EXPECT_EQ(profile.lowerRange, -50.5f);
    ASSERT_EQ(profile.variables.size(), 1u);
    EXPECT_EQ(profile.variables[0].code, 4);
    EXPECT_EQ(profile.variables[0].value, 125.0f);
    EXPECT_EQ(profile.variables[0].status, frame::HartDeviceVariable::kGood);
    EXPECT_EQ(profile.dynamicVariables[0], 4);
    EXPECT_EQ(profile.dynamicVariables[1], SimulatedHartProfile::kNotMapped);
    EXPECT_EQ(profile.deviceStatus, 0x80);
    EXPECT_EQ(profile.additionalStatus, (Bytes{0x01, 0x00, 0xFF}));
    // What the file leaves out stays as built in.
    EXPECT_EQ(profile.message, SimulatedHartProfile().message);
    EXPECT_EQ(profile.upperSensorLimit, SimulatedHartProfile().upperSensorLimit);

    // The device of that profile: manufacturer 38 and device type 2 in the address and in the
    // 12 bytes of command 0, PV alone after the loop current (4 mA: multidrop).
    SimulatedHartDevice device(profile);
    const std::array<uint8_t, 5> address{38, 0x02, 0x00, 0x12, 0x34};
    const Answer identity = readAnswer(*device.answer(longRequest(address, 0)));
    ASSERT_EQ(identity.data.size(), 12u);
    EXPECT_EQ(identity.data[1], 38);
    EXPECT_EQ(identity.data[2], 0x02);
    const Answer dynamic = readAnswer(*device.answer(longRequest(address, 3)));
    EXPECT_EQ(dynamic.data, (Bytes{0x40, 0x80, 0x00, 0x00, 12, 0x42, 0xFA, 0x00, 0x00}));
    EXPECT_EQ(dynamic.deviceStatus & 0x90, 0x90); // malfunction, more status available
}

// A float holds no number as devices send it: either infinity, in the schema's forms or as
// "inf", and NaN.
TEST(SimulatedHartProfileFileTest, AFloatMayBeAnInfinityOrNaN) {
    os::testing::TempFolder folder;
    const struct {
        const char* text;
        float expected;
    } cases[] = {{"inf", std::numeric_limits<float>::infinity()},
                 {"-inf", -std::numeric_limits<float>::infinity()},
                 {"INF", std::numeric_limits<float>::infinity()},
                 {"-INF", -std::numeric_limits<float>::infinity()},
                 {"NaN", std::numeric_limits<float>::quiet_NaN()},
                 {"3.4028235e38", std::numeric_limits<float>::max()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto file = folder.write("device.xml", profileText(std::string("<Range damping=\"") + c.text + "\"/>"));
        const float damping = SimulatedHartProfileFile::load(file).damping;
        EXPECT_EQ(std::bit_cast<uint32_t>(damping), std::bit_cast<uint32_t>(c.expected));
    }
}

// The shipped wireless profile: a HART 7 device of device profile 129 with its join settings.
TEST(SimulatedHartProfileFileTest, TheWirelessProfileDescribesAWirelessDevice) {
    const auto file = os::nativePath(os::programFolder() + "\\..\\Profiles\\Wireless.xml");
    const SimulatedHartProfile profile = SimulatedHartProfileFile::load(file);
    EXPECT_EQ(profile.revision, 7);
    EXPECT_EQ(profile.deviceProfile, 129);
    EXPECT_TRUE(profile.isWireless());
    EXPECT_EQ(profile.networkId, 1229);
    EXPECT_EQ(profile.joinStatus, 1025);
    EXPECT_EQ(profile.joinRetryTimer, 42u);
    EXPECT_EQ(profile.joinKey, Bytes(16, 0));
}

// The shipped settings profile switches the example definitions' settings on, with their values;
// the name as the bytes of the device's code page, padded with NUL bytes.
TEST(SimulatedHartProfileFileTest, TheSettingsProfileAnswersTheExampleSettings) {
    const auto file = os::nativePath(os::programFolder() + "\\..\\Profiles\\Settings.xml");
    const SimulatedHartProfile profile = SimulatedHartProfileFile::load(file);
    EXPECT_TRUE(profile.settings.answered);
    EXPECT_EQ(profile.settings.byte, 1);
    EXPECT_EQ(profile.settings.value, 0.5f);
    EXPECT_EQ(profile.settings.text, "SETTINGS");
    EXPECT_EQ(profile.settings.name, (Bytes{0x41, 0x20, 0x42, 0x43, 0, 0, 0, 0}));
    EXPECT_EQ(profile.settings.count, 100u);
    EXPECT_FALSE(SimulatedHartProfile{}.settings.answered) << "the built-in device lacks them";
}

TEST(SimulatedHartProfileFileTest, AFileThatIsNoProfileIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        long error;
        const char* says;
    } cases[] = {
        {"missing", "", 53, "does not exist"},
        {"no XML", "<SimulatedHartDevice", 75, "line"},
        {"revision out of range", profileText("", " revision=\"8\""), 75, "revision"},
        {"unknown element", profileText("<Wiring/>"), 75, "Wiring"},
        {"another namespace", "<SimulatedHartDevice revision=\"5\"/>", 75, "x-schema:SimulatedHartDeviceSchema.xml"},
        {"short answer of no command", profileText("<Commands shortAnswer=\"13:\"/>"), 75, "shortAnswer"},
        {"refusal without its code", profileText("<Commands refused=\"40\"/>"), 75, "refused"},
        {"silence at no request", profileText("<Commands unanswered=\"40@\"/>"), 75, "unanswered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        os::testing::TempFolder folder;
        const auto file = c.text.empty() ? folder.path() / "missing.xml" : folder.write("device.xml", c.text);
        try {
            SimulatedHartProfileFile::load(file);
            ADD_FAILURE() << "loaded";
        } catch (const com::Error& e) {
            EXPECT_EQ(e.number(), c.error);
            EXPECT_NE(e.description().find(c.says), std::string::npos) << e.description();
        }
    }
}

// Devices differ in what a write moves and what their clock reports: 44 moves the range units
// always and, where the profile says so, the sensor limits' units; 90 may report the time it is
// asked as the time the clock was last set.
TEST(SimulatedHartProfileFileTest, TheUnitsThat44MovesAndTheClocksLastSetTimeFollowTheProfile) {
    os::testing::TempFolder folder;
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "switched on" : "built in");
        const auto file = folder.write(
            "device.xml", profileText(switched ? R"(<Transducer unitsFollowPv="true"/><Clock lastSetIsNow="true"/>)"
                                               : R"(<Range units="7"/>)"));
        const SimulatedHartProfile profile = SimulatedHartProfileFile::load(file);
        EXPECT_EQ(profile.sensorUnitsFollowPv, switched);
        EXPECT_EQ(profile.clockLastSetIsNow, switched);
        SimulatedHartDevice device(profile);
        const Answer units = readAnswer(*device.answer(longRequest(kDefaultAddress, 44, {32})));
        EXPECT_EQ(units.firstStatus, 0);
        EXPECT_EQ(device.profile().rangeUnits, 32);
        EXPECT_EQ(device.profile().sensorUnits, switched ? 32 : 57);
        const Answer clock = readAnswer(*device.answer(longRequest(kDefaultAddress, 90)));
        ASSERT_EQ(clock.data.size(), 15u);
        // Never set: the last setting is all zero unless the device reports now.
        EXPECT_EQ(Bytes(clock.data.begin() + 7, clock.data.begin() + 14) ==
                      Bytes(clock.data.begin(), clock.data.begin() + 7),
                  switched);
    }
}

// Commands answered short keep the first half of their data bytes, or the count after them; commands
// answered busy are answered busy every time, with no data; the other commands stay whole.
TEST(SimulatedHartProfileFileTest, ShortAndBusyAnswersChangeTheAnswersOfTheirCommands) {
    os::testing::TempFolder folder;
    const auto file =
        folder.write("device.xml", profileText(R"(<Commands shortAnswer="13 14:5" busy="15" notImplemented="16"/>)"));
    const SimulatedHartProfile profile = SimulatedHartProfileFile::load(file);
    ASSERT_EQ(profile.shortAnswers.size(), 2u);
    SimulatedHartDevice device(profile);
    const struct {
        uint8_t command;
        int firstStatus;
        std::size_t dataBytes;
    } cases[] = {{13, 0, 10}, {14, 0, 5}, {15, 32, 0}, {15, 32, 0}, {16, 64, 0}, {12, 0, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.command});
        const Answer answer = readAnswer(*device.answer(longRequest(kDefaultAddress, c.command)));
        EXPECT_EQ(answer.firstStatus, c.firstStatus);
        EXPECT_EQ(answer.data.size(), c.dataBytes);
    }
}

// A refusal or a silence at one request of a command hits that request only: the device takes a
// write and refuses, or leaves unanswered, the next one.
TEST(SimulatedHartProfileFileTest, RefusedAndUnansweredRequestsHitTheirOccurrenceOfTheCommand) {
    os::testing::TempFolder folder;
    const auto file = folder.write("device.xml", profileText(R"(<Commands refused="13:16@2 14:7" unanswered="15@1"/>)"));
    SimulatedHartDevice device(SimulatedHartProfileFile::load(file));
    const struct {
        uint8_t command;
        std::optional<int> firstStatus; // nothing: no answer
    } cases[] = {{13, 0}, {13, 16}, {13, 0}, {14, 7}, {14, 7}, {15, std::nullopt}, {15, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int{c.command});
        const auto answered = device.answer(longRequest(kDefaultAddress, c.command));
        ASSERT_EQ(answered.has_value(), c.firstStatus.has_value());
        if (answered) {
            EXPECT_EQ(readAnswer(*answered).firstStatus, *c.firstStatus);
        }
    }
}

} // namespace
