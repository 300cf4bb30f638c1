// The simulated HART device answered frame by frame, as a master sees it on the wire.

#include "frame/device/SimulatedHartDevice.h"

#include "frame/device/tests/support/HartWire.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using frame::HartFault;
using frame::SimulatedHartDevice;
using frame::SimulatedHartProfile;
using namespace frame::testing;

namespace {

// "SIM-7" and "TT-101", blank-padded to 8 characters, in packed ASCII.
const Bytes kSim7Tag{0x4C, 0x93, 0x6D, 0xDE, 0x08, 0x20};
// T, T, - and 1 are 14, 14, 2D and 31 in six bits each, which pack to 51 4B 71; "01" and two
// blanks give C3 18 20.
const Bytes kTt101Tag{0x51, 0x4B, 0x71, 0xC3, 0x18, 0x20};

// Copies count bytes from pos. The range is not checked, so the bytes must reach to pos + count.
Bytes sub(const Bytes& bytes, std::size_t pos, std::size_t count) {
    return Bytes(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + count));
}

SimulatedHartProfile profileOfRevision(int revision) {
    SimulatedHartProfile profile;
    profile.revision = revision;
    return profile;
}

// Holds one device with the built-in profile, created anew for each test, so cold start flags,
// counters and faults do not carry over. The helpers build on each other: askExtended wraps a
// request into command 31, ask frames it and insists on an answer, and send passes it to the
// device and decodes what comes back.
class SimulatedHartDeviceTest : public ::testing::Test {
protected:
    // An empty result means that the device stayed silent, which some tests expect; ask treats it
    // as a failure.
    std::optional<Answer> send(const Bytes& request) {
        const auto bytes = m_device.answer(request);
        return bytes ? std::optional<Answer>(readAnswer(*bytes)) : std::nullopt;
    }

    // A long-frame request that must be answered.
    Answer ask(uint8_t command, const Bytes& data = {}, bool primary = true) {
        const auto answer = send(longRequest(kDefaultAddress, command, data, primary));
        if (!answer) {
            // The failure does not stop the test; the caller goes on with an empty answer.
            ADD_FAILURE() << "no answer to command " << int(command);
            return {};
        }
        // This expectation applies to each answer fetched through ask, so a test of bad check
        // bytes has to call the device directly.
        EXPECT_TRUE(answer->checksumOk) << int(command);
        return *answer;
    }

    Answer askExtended(uint16_t number, const Bytes& data = {}) {
        // The number goes ahead of the data with its high byte first: 513 becomes 02 01.
        Bytes request{static_cast<uint8_t>(number >> 8), static_cast<uint8_t>(number)};
        request.insert(request.end(), data.begin(), data.end());
        return ask(31, request);
    }

    SimulatedHartDevice m_device;
};

TEST_F(SimulatedHartDeviceTest, CommandZeroOnPollingAddressZeroAnswersTheIdentity) {
    // Five preambles, then delimiter 02, address 80, command 0 and byte count 0; 82 is the
    // exclusive or of those four.
    const auto bytes = m_device.answer(Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82});
    ASSERT_TRUE(bytes);
    // 5 preambles, then delimiter, address, command, byte count 24.
    ASSERT_GE(bytes->size(), 9u);
    // The byte count 18 is 24 in decimal: two status bytes and the 22 data bytes checked below.
    EXPECT_EQ(sub(*bytes, 0, 9), (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x06, 0x80, 0x00, 0x18}));
    const Answer answer = readAnswer(*bytes);
    EXPECT_TRUE(answer.checksumOk);
    EXPECT_EQ(answer.firstStatus, 0);
    // Compared as a whole byte, so the first answer must carry the cold start and no other status
    // bit.
    EXPECT_EQ(answer.deviceStatus, SimulatedHartDevice::kColdStart);
    ASSERT_EQ(answer.data.size(), 22u);
    EXPECT_EQ(answer.data[0], 254);
    EXPECT_EQ(answer.data[4], 7);
    // Expanded device type, device id, manufacturer 250 and device profile 1 of the built-in device.
    EXPECT_EQ(sub(answer.data, 1, 2), (Bytes{0xFA, 0x01}));
    EXPECT_EQ(sub(answer.data, 9, 3), (Bytes{0x00, 0x00, 0x01}));
    EXPECT_EQ(sub(answer.data, 17, 2), (Bytes{0x00, 0xFA}));
    EXPECT_EQ(answer.data[21], 1);
    // The long address follows from the identity bytes.
    EXPECT_EQ(m_device.uniqueAddress(), kDefaultAddress);
}

TEST_F(SimulatedHartDeviceTest, ReadCommandsAnswerTheProfilesValues) {
    const Answer dynamic = ask(3);
    // The loop current takes 4 bytes, and each of the four mapped variables 5: a units byte and a
    // float.
    ASSERT_EQ(dynamic.data.size(), 24u);
    // A PV of 50 % in a range of 0 to 100 gives 4 + 16 * 0.5 = 12 mA.
    EXPECT_EQ(sub(dynamic.data, 0, 4), (Bytes{0x41, 0x40, 0x00, 0x00}));  // 12.0 mA
    EXPECT_EQ(dynamic.data[4], 57);                                      // percent
    EXPECT_EQ(sub(dynamic.data, 5, 4), (Bytes{0x42, 0x48, 0x00, 0x00})); // 50.0

    const Answer tag = ask(13);
    // Six bytes of tag, twelve of descriptor and three of date, which puts the date at offset 18.
    ASSERT_EQ(tag.data.size(), 21u);
    EXPECT_EQ(sub(tag.data, 0, 6), kSim7Tag);
    EXPECT_EQ(sub(tag.data, 18, 3), (Bytes{1, 1, 124})); // 1 January 2024

    // Loop current and percent of range, and the long tag in Latin-1 padded with NUL bytes.
    EXPECT_EQ(ask(2).data, (Bytes{0x41, 0x40, 0x00, 0x00, 0x42, 0x48, 0x00, 0x00}));
    const Answer longTag = ask(20);
    ASSERT_EQ(longTag.data.size(), 32u);
    EXPECT_EQ(std::string(longTag.data.begin(), longTag.data.begin() + 27), "SIM-7 simulated HART device");
    EXPECT_EQ(longTag.data[27], 0);
}

TEST_F(SimulatedHartDeviceTest, AWriteIsEchoedAndFlagsConfigurationChangedUntilCommand38) {
    Bytes request = kTt101Tag;
    const Answer before = ask(13);
    // The descriptor and the date are sent back as they were read, 15 bytes after the 6 of the new
    // tag, so the tag alone changes.
    request.insert(request.end(), before.data.begin() + 6, before.data.end());

    const Answer write = ask(18, request);
    EXPECT_EQ(write.firstStatus, 0);
    // The echo has to match the request in full, the unchanged part included.
    EXPECT_EQ(write.data, request);
    EXPECT_TRUE(write.deviceStatus & SimulatedHartDevice::kConfigurationChanged);
    EXPECT_EQ(m_device.profile().tag, "TT-101");

    const Answer read = ask(13);
    EXPECT_EQ(sub(read.data, 0, 6), kTt101Tag);
    EXPECT_TRUE(read.deviceStatus & SimulatedHartDevice::kConfigurationChanged);
    // The configuration change counter of command 0 counted the write.
    const Answer identity = ask(0);
    EXPECT_EQ(sub(identity.data, 14, 2), (Bytes{0x00, 0x01}));
    EXPECT_TRUE(identity.deviceStatus & SimulatedHartDevice::kConfigurationChanged);

    const Answer reset = ask(38);
    EXPECT_EQ(reset.firstStatus, 0);
    // Command 38 reports the counter and leaves it at 1; what it clears is the flag, and its own
    // answer already shows that.
    EXPECT_EQ(reset.data, (Bytes{0x00, 0x01}));
    EXPECT_FALSE(reset.deviceStatus & SimulatedHartDevice::kConfigurationChanged);
    EXPECT_FALSE(ask(3).deviceStatus & SimulatedHartDevice::kConfigurationChanged);
}

// The example definitions' settings are answered only by a profile that switches them on: each
// write is held and answered as held, the name as its very bytes; off, they answer 64.
TEST_F(SimulatedHartDeviceTest, TheSettingsSwitchAnswersCommands129To133WithWhatTheyHold) {
    EXPECT_EQ(ask(132, Bytes(8, 0x41)).firstStatus, SimulatedHartDevice::kNotImplemented) << "switched off";
    // The profile is the device's live memory, so the switch takes effect with the next request.
    m_device.profile().settings.answered = true;
    // The bytes are chosen so that the held values can be worked out: 40 20 00 00 is 2.5, 04 20 C4
    // 14 68 20 unpacks to "ABCDEF" and two blanks, and 01 11 70 is 70000.
    const struct {
        uint8_t command;
        Bytes data;
    } cases[] = {
        {129, {0x07}},
        {130, {0x40, 0x20, 0x00, 0x00}},
        {131, {0x04, 0x20, 0xC4, 0x14, 0x68, 0x20}},
        {132, {0x41, 0x20, 0x42, 0xFC, 0x81, 0x00, 0x00, 0x00}},
        {133, {0x01, 0x11, 0x70}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.command));
        const Answer write = ask(c.command, c.data);
        EXPECT_EQ(write.firstStatus, 0);
        EXPECT_EQ(write.data, c.data);
        EXPECT_TRUE(write.deviceStatus & SimulatedHartDevice::kConfigurationChanged);
        // The same write with its last byte missing is refused. The values compared after the loop
        // also show that these short writes changed nothing.
        EXPECT_EQ(ask(c.command, Bytes(c.data.begin(), c.data.end() - 1)).firstStatus, SimulatedHartDevice::kTooFewDataBytes);
    }
    // A reference, not a copy, so the last check sees what the device holds after the refused
    // write.
    const frame::HartSettings& held = m_device.profile().settings;
    EXPECT_EQ(held.byte, 7);
    EXPECT_EQ(held.value, 2.5f);
    EXPECT_EQ(held.text, "ABCDEF  ");
    EXPECT_EQ(held.name, (Bytes{0x41, 0x20, 0x42, 0xFC, 0x81, 0x00, 0x00, 0x00}));
    EXPECT_EQ(held.count, 70000u);
    m_device.profile().writeProtect = 1;
    EXPECT_EQ(ask(129, {0x08}).firstStatus, 7) << "refused in write-protect mode";
    EXPECT_EQ(held.byte, 7);
}

TEST_F(SimulatedHartDeviceTest, ColdStartAndConfigurationChangedAreKeptPerMaster) {
    constexpr bool kPrimary = true;
    constexpr bool kSecondary = false;
    // The order of the requests matters: the flag goes out with the first answer to a master and
    // is gone from the second.
    EXPECT_TRUE(ask(3, {}, kPrimary).deviceStatus & SimulatedHartDevice::kColdStart);
    EXPECT_FALSE(ask(3, {}, kPrimary).deviceStatus & SimulatedHartDevice::kColdStart);
    // The secondary master's first answer still carries the cold start.
    EXPECT_TRUE(ask(3, {}, kSecondary).deviceStatus & SimulatedHartDevice::kColdStart);
    EXPECT_FALSE(ask(3, {}, kSecondary).deviceStatus & SimulatedHartDevice::kColdStart);

    // A write flags both masters; each clears the flag for itself.
    ask(19, {0x00, 0x00, 0x07}, kPrimary);
    // Clears the flag for the primary master alone; the write before it had raised it for both.
    ask(38, {}, kPrimary);
    EXPECT_FALSE(ask(3, {}, kPrimary).deviceStatus & SimulatedHartDevice::kConfigurationChanged);
    EXPECT_TRUE(ask(3, {}, kSecondary).deviceStatus & SimulatedHartDevice::kConfigurationChanged);

    // A device reset answers, then starts cold again for both.
    EXPECT_FALSE(ask(42, {}, kPrimary).deviceStatus & SimulatedHartDevice::kColdStart);
    // The answer to command 42 was still free of the flag; the reset shows from the next request
    // on, once for each master.
    EXPECT_TRUE(ask(3, {}, kPrimary).deviceStatus & SimulatedHartDevice::kColdStart);
    EXPECT_TRUE(ask(3, {}, kSecondary).deviceStatus & SimulatedHartDevice::kColdStart);
}

TEST_F(SimulatedHartDeviceTest, Command38WithACounterClearsTheFlagOnlyWhenTheCounterMatches) {
    // Two writes bring the configuration change counter to 2.
    ask(19, {0x00, 0x00, 0x07});
    ask(19, {0x00, 0x00, 0x08});
    // A counter of 1 stands for a master that missed the second write: the request gets code 9
    // without data, and the flag stays.
    const Answer mismatch = ask(38, {0x00, 0x01});
    EXPECT_EQ(mismatch.firstStatus, 9);
    EXPECT_TRUE(mismatch.data.empty());
    EXPECT_TRUE(mismatch.deviceStatus & SimulatedHartDevice::kConfigurationChanged);

    // The current counter is accepted, echoed and clears the flag.
    const Answer match = ask(38, {0x00, 0x02});
    EXPECT_EQ(match.firstStatus, 0);
    EXPECT_EQ(match.data, (Bytes{0x00, 0x02}));
    EXPECT_FALSE(match.deviceStatus & SimulatedHartDevice::kConfigurationChanged);
}

TEST_F(SimulatedHartDeviceTest, EachRevisionAnswersItsOwnCommandSet) {
    // The code tells whether the revision has the command (0) or lacks it (64). The size shows the
    // layout: command 9 with one variable takes 1 + 8 bytes in revision 6, and 4 more for the time
    // stamp in revision 7. An unknown extended command such as 600 still returns its two number
    // bytes.
    struct Expected {
        uint16_t command;
        uint8_t code;
        std::size_t dataBytes;
    };
    struct Case {
        int revision;
        std::vector<Expected> answers;
    } cases[] = {
        {5, {{0, 0, 12}, {15, 0, 17}, {38, 0, 0}, {48, 0, 25}, {6, 0, 1}, {20, 64, 0}, {9, 64, 0}, {8, 64, 0},
             {22, 64, 0}, {90, 64, 0}, {31, 64, 0}, {255, 64, 0}}},
        {6, {{0, 0, 17}, {15, 0, 18}, {38, 0, 0}, {9, 0, 9}, {20, 0, 32}, {6, 0, 2}, {89, 64, 0}, {90, 64, 0},
             {31, 64, 0}}},
        {7, {{0, 0, 22}, {15, 0, 18}, {38, 0, 2}, {9, 0, 13}, {90, 0, 15}, {95, 0, 6}, {512, 0, 5}, {600, 64, 2},
             {130, 64, 0}}},
    };
    for (const Case& c : cases) {
        // Each revision gets its own device; the fixture's is revision 7. The identity behind the
        // long address is the same for all three, so kDefaultAddress fits.
        SimulatedHartDevice device(profileOfRevision(c.revision));
        for (const Expected& e : c.answers) {
            SCOPED_TRACE("revision " + std::to_string(c.revision) + ", command " + std::to_string(e.command));
            // Command 9 names device variable 0; command 6 writes polling address 0; an extended
            // command goes through command 31.
            Bytes data = e.command == 9 || e.command == 6 ? Bytes{0} : Bytes{};
            // The cast cuts numbers above 255, but the branch below then replaces the command: 600
            // goes out as command 31 with data 02 58.
            uint8_t command = static_cast<uint8_t>(e.command);
            if (e.command > 255) {
                data = {static_cast<uint8_t>(e.command >> 8), static_cast<uint8_t>(e.command)};
                command = 31;
            }
            const auto bytes = device.answer(longRequest(kDefaultAddress, command, data));
            ASSERT_TRUE(bytes);
            const Answer answer = readAnswer(*bytes);
            EXPECT_EQ(answer.firstStatus, e.code);
            EXPECT_EQ(answer.data.size(), e.dataBytes);
        }
    }
}

// Command 39 takes 0 (burn) or 1 (restore) and echoes it; squawk (72) is a revision 7 command.
TEST_F(SimulatedHartDeviceTest, EepromControlAndSquawk) {
    // An accepted code is echoed; code 2 lies outside the two choices and comes back with status 2
    // and no data.
    struct Case {
        uint8_t code;
        uint8_t status;
        Bytes data;
    };
    for (const Case& c : {Case{0, 0, {0}}, Case{1, 0, {1}}, Case{2, 2, {}}}) {
        SCOPED_TRACE(int(c.code));
        const Answer answer = ask(39, {c.code});
        EXPECT_EQ(answer.firstStatus, c.status);
        EXPECT_EQ(answer.data, c.data);
    }
    EXPECT_EQ(ask(72).firstStatus, 0);
    // The fixture's device is revision 7, so the refusal needs a second one.
    SimulatedHartDevice revision6(profileOfRevision(6));
    const auto bytes = revision6.answer(longRequest(kDefaultAddress, 72, {}));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(readAnswer(*bytes).firstStatus, 64);
}

TEST_F(SimulatedHartDeviceTest, FramesForAnotherAddressOrGarbledGetNoAnswer) {
    // All cases go to the same device, which must either stay silent or answer with the given
    // first status byte.
    struct Case {
        const char* name;
        Bytes request;
        // -1: no answer
        int firstStatus;
    };
    const auto& a = kDefaultAddress;
    const Bytes zeros(6, 0);
    // The all-zero address reaches a device through command 11 when the tag in the data is its
    // own; another tag, or command 0, gets no answer.
    Bytes broadcastOwnTag = longRequest({0, 0, 0, 0, 0}, 11, kSim7Tag);
    Bytes badCheck = longRequest(a, 3);
    badCheck.back() ^= 0x55;
    Bytes shortCount = longRequest(a, 18, zeros);
    // Takes off the check byte and two of the six data bytes while the byte count still announces
    // six.
    shortCount.resize(shortCount.size() - 3);
    const Case cases[] = {
        {"command 0 on polling address 0 from the secondary master",
         withPreamblesAndCheck({0x02, 0x00, 0x00, 0x00}), 0},
        {"command 0 on polling address 1", withPreamblesAndCheck({0x02, 0x81, 0x00, 0x00}), -1},
        {"short frame with command 3", withPreamblesAndCheck({0x02, 0x80, 0x03, 0x00}), -1},
        {"long frame to the device", longRequest(a, 3), 0},
        {"long frame to another device id", longRequest({a[0], a[1], 0, 0, 2}, 3), -1},
        {"long frame to another device type", longRequest({a[0], 0x02, 0, 0, 1}, 3), -1},
        {"broadcast address with command 0", longRequest({0, 0, 0, 0, 0}, 0), -1},
        {"broadcast address, command 11, the device's tag", broadcastOwnTag, 0},
        {"broadcast address, command 11, another tag", longRequest({0, 0, 0, 0, 0}, 11, kTt101Tag), -1},
        {"one preamble", Bytes{0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}, -1},
        {"a device's frame", withPreamblesAndCheck({0x06, 0x80, 0x00, 0x00}), -1},
        {"fewer bytes than the byte count", shortCount, -1},
        // A bad check byte on the device's own address answers a longitudinal parity error.
        {"bad check byte", badCheck, 0x88},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = send(c.request);
        // A fatal assertion for each case, since the checks below need to know whether there is an
        // answer.
        ASSERT_EQ(answer.has_value(), c.firstStatus >= 0);
        if (answer) {
            EXPECT_EQ(answer->firstStatus, c.firstStatus);
            // The answer that reports a bad check byte must itself carry a correct one.
            EXPECT_TRUE(answer->checksumOk);
        }
    }
}

TEST_F(SimulatedHartDeviceTest, ScriptedFaultsChangeTheAnswers) {
    constexpr int kNone = -1;
    // The first request also carries the device through its normal handling, so a case checks both
    // the fault and what it leaves untouched, such as the 24 data bytes that stay with a bad check
    // byte.
    struct Case {
        const char* name;
        HartFault fault;
        // Requests of command 3 sent; the expectations are of the last one.
        int requests;
        // Counts the answers over all requests sent, while the fields after it describe the last
        // one. silentFrom(3) with five requests gives two answers and a silent last request.
        int answered;
        int firstStatus;
        std::size_t dataBytes;
        bool checksumOk;
        // Bits that must be set in the device status. Others may be set too, as the first answer
        // carries the cold start.
        uint8_t statusBits;
    } cases[] = {
        {"busy", HartFault::busy(3), 1, 1, 32, 0, true, 0},
        {"busy on another command", HartFault::busy(13), 1, 1, 0, 24, true, 0},
        {"busy at the second request only", HartFault::busy(3, 2), 3, 3, 0, 24, true, 0},
        {"busy at the second request of any command", HartFault::busy(HartFault::kAnyCommand, 2), 2, 2, 32, 0, true, 0},
        {"a warning code comes with the data", HartFault::responseCode(8, 3), 1, 1, 8, 24, true, 0},
        {"communication error", HartFault::communicationError(0x10, 3), 1, 1, 0x90, 0, true, 0},
        {"bad checksum", HartFault::badChecksum(3), 1, 1, 0, 24, false, 0},
        {"data cut to 3 bytes", HartFault::cutData(3, 3), 1, 1, 0, 3, true, 0},
        {"device status bits", HartFault::deviceStatus(0x81, 3), 1, 1, 0, 24, true, 0x81},
        {"no answer", HartFault::noAnswer(3), 1, 0, kNone, 0, true, 0},
        {"no answer to the first request only", HartFault::noAnswer(3, 1), 2, 1, 0, 24, true, 0},
        {"silent from the third request", HartFault::silentFrom(3), 5, 2, kNone, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, so that counting the requests starts at one and no earlier
        // fault remains.
        SimulatedHartDevice device;
        device.addFault(c.fault);
        int answered = 0;
        std::optional<frame::HartBytes> last;
        for (int i = 0; i < c.requests; ++i) {
            last = device.answer(longRequest(kDefaultAddress, 3));
            answered += last ? 1 : 0;
        }
        EXPECT_EQ(answered, c.answered);
        // Silence is expected exactly where the table gives kNone.
        ASSERT_EQ(last.has_value(), c.firstStatus != kNone);
        if (!last)
            continue;
        const Answer answer = readAnswer(*last);
        EXPECT_EQ(answer.firstStatus, c.firstStatus);
        EXPECT_EQ(answer.data.size(), c.dataBytes);
        EXPECT_EQ(answer.checksumOk, c.checksumOk);
        // Masked to the bits of the case; a plain comparison would also see the cold start flag.
        EXPECT_EQ(answer.deviceStatus & c.statusBits, c.statusBits);
    }
}

TEST_F(SimulatedHartDeviceTest, MoreStatusAvailableStandsWhileCommand48HasNewsForTheMaster) {
    // Revisions 5 and 6: while command 48's bytes are not all 0, whatever a request carries.
    for (int revision : {5, 6}) {
        SCOPED_TRACE(revision);
        SimulatedHartDevice device(profileOfRevision(revision));
        // Sends command 48 and returns just the bit in question. The answer is used without a
        // check, so the device must not stay silent here.
        const auto status = [&](const Bytes& data = {}) {
            return readAnswer(*device.answer(longRequest(kDefaultAddress, 48, data))).deviceStatus &
                   SimulatedHartDevice::kMoreStatusAvailable;
        };
        EXPECT_FALSE(status());
        device.profile().additionalStatus[0] = 0x01;
        // The request carries the very bytes the device holds, and the bit still stands: these
        // revisions do not take that as a confirmation.
        EXPECT_TRUE(status(device.profile().additionalStatus));
        // Clearing the bytes is enough to drop the bit.
        device.profile().additionalStatus[0] = 0x00;
        EXPECT_FALSE(status());
    }

    // Revision 7: from a change of the bytes until a command 48 with request data equal to them.
    const auto moreStatus = [](const Answer& a) {
        return (a.deviceStatus & SimulatedHartDevice::kMoreStatusAvailable) != 0;
    };
    EXPECT_FALSE(moreStatus(ask(48)));
    // The change is made behind the master's back and shows in the answer to whatever command
    // comes next, here command 3.
    m_device.profile().additionalStatus[6] = 0x02;
    EXPECT_TRUE(moreStatus(ask(3)));
    // Reading the bytes without sending them back does not confirm them, so the bit stays.
    const Answer plain = ask(48);
    EXPECT_TRUE(moreStatus(plain));
    ASSERT_EQ(plain.data.size(), 25u);
    // Zeros differ from the held bytes at index 6, so the device answers 14 and the bit stays.
    const Answer mismatch = ask(48, Bytes(25, 0));
    EXPECT_EQ(mismatch.firstStatus, 14);
    EXPECT_TRUE(moreStatus(mismatch));
    // Sending back what was just read confirms it, and this same answer already has the bit
    // cleared.
    const Answer confirmed = ask(48, plain.data);
    EXPECT_EQ(confirmed.firstStatus, 0);
    EXPECT_FALSE(moreStatus(confirmed));
    // Going back to zero counts as a change as well, so the bit comes up again, unlike in
    // revisions 5 and 6.
    m_device.profile().additionalStatus[6] = 0x00;
    EXPECT_TRUE(moreStatus(ask(3)));
}

TEST_F(SimulatedHartDeviceTest, LoopCurrentFollowsThePvUntilCommand40FixesIt) {
    // A reference into the device's live memory: assigning to it moves the process value between
    // two requests.
    auto& pv = m_device.profile().variables[0].value;
    // 75 % of the range gives 4 + 16 * 0.75 = 16 mA.
    pv = 75.0f;
    EXPECT_EQ(sub(ask(2).data, 0, 4), (Bytes{0x41, 0x80, 0x00, 0x00})); // 16.0 mA
    // 150 % would be 28 mA, but the current stops at 20.5. The value is also above the upper
    // sensor limit of 110, and both status bits are expected.
    pv = 150.0f;
    const Answer saturated = ask(2);
    EXPECT_EQ(sub(saturated.data, 0, 4), (Bytes{0x41, 0xA4, 0x00, 0x00})); // 20.5 mA
    EXPECT_TRUE(saturated.deviceStatus & SimulatedHartDevice::kLoopCurrentSaturated);
    EXPECT_TRUE(saturated.deviceStatus & SimulatedHartDevice::kPrimaryVariableOutOfLimits);
    // Back to 12 mA by the range, so that the fixed 4 mA below can be told from the current the PV
    // would give.
    pv = 50.0f;

    const Bytes fourMilliamperes{0x40, 0x80, 0x00, 0x00};
    const Answer fix = ask(40, fourMilliamperes);
    EXPECT_EQ(fix.data, fourMilliamperes);
    EXPECT_TRUE(fix.deviceStatus & SimulatedHartDevice::kLoopCurrentFixed);
    EXPECT_EQ(sub(ask(3).data, 0, 4), fourMilliamperes);
    // The trim of the zero point needs the current fixed at 4 mA, that of the gain at 20 mA.
    EXPECT_EQ(ask(45, {0x40, 0x81, 0x00, 0x00}).firstStatus, 0);
    // The current is fixed at 4 mA, so the zero trim before this was taken with its measured
    // 4.03125 mA, and the gain trim is refused with 9.
    EXPECT_EQ(ask(46, {0x41, 0xA0, 0x00, 0x00}).firstStatus, 9);

    // A current of 0 releases the loop, which then follows the PV again at 12 mA.
    const Answer release = ask(40, {0, 0, 0, 0});
    EXPECT_FALSE(release.deviceStatus & SimulatedHartDevice::kLoopCurrentFixed);
    EXPECT_EQ(sub(ask(2).data, 0, 4), (Bytes{0x41, 0x40, 0x00, 0x00}));

    // In multidrop mode the loop current stays at 4 mA and cannot be fixed.
    EXPECT_EQ(ask(6, {5, 0}).data, (Bytes{5, 0}));
    // The PV is still at 50 %, so the 4 mA read below come from the multidrop mode and not from
    // this refused request.
    const Answer multidrop = send(longRequest(kDefaultAddress, 40, fourMilliamperes)).value();
    EXPECT_EQ(multidrop.firstStatus, 11);
    EXPECT_EQ(sub(ask(2).data, 0, 4), fourMilliamperes);
    // Command 0 now answers on polling address 5 only.
    EXPECT_FALSE(send(withPreamblesAndCheck({0x02, 0x80, 0x00, 0x00})));
    // The address byte 85 is polling address 5 with the bit of the primary master.
    EXPECT_TRUE(send(withPreamblesAndCheck({0x02, 0x85, 0x00, 0x00})));
}

TEST_F(SimulatedHartDeviceTest, ExtendedCommandsStartEveryAnswerWithTheirNumber) {
    // The data starts with 02 00, the number 512, and the command's own bytes follow.
    const Answer read = askExtended(512);
    EXPECT_EQ(read.firstStatus, 0);
    EXPECT_EQ(read.data, (Bytes{0x02, 0x00, 'U', 'S', 0x00}));

    const Answer write = askExtended(513, {'D', 'E', 0x01});
    EXPECT_EQ(write.data, (Bytes{0x02, 0x01, 'D', 'E', 0x01}));
    EXPECT_TRUE(write.deviceStatus & SimulatedHartDevice::kConfigurationChanged);
    EXPECT_EQ(askExtended(512).data, (Bytes{0x02, 0x00, 'D', 'E', 0x01}));

    // One data byte where three are needed: the answer is code 5 and still names the command.
    const Answer tooShort = askExtended(513, {'D'});
    EXPECT_EQ(tooShort.firstStatus, 5);
    EXPECT_EQ(tooShort.data, (Bytes{0x02, 0x01}));
    // A number the device does not know also comes back, 1000 as 03 E8.
    EXPECT_EQ(askExtended(1000).data, (Bytes{0x03, 0xE8}));
    // The fault is tied to the extended number and applies although the request travels as command
    // 31.
    m_device.addFault(HartFault::busy(512));
    const Answer busy = askExtended(512);
    EXPECT_EQ(busy.firstStatus, 32);
    EXPECT_EQ(busy.data, (Bytes{0x02, 0x00}));
    // Without the two number bytes there is no command to name.
    const Answer noNumber = ask(31, {0x02});
    EXPECT_EQ(noNumber.firstStatus, 5);
    EXPECT_TRUE(noNumber.data.empty());
}

// The long tag goes out as a device holds it, one byte a character in Latin-1, whatever the
// profile's text: cut after whole characters at 32, a character beyond Latin-1 as "?". What the
// DTM writes (command 22) reads back as the same characters.
TEST_F(SimulatedHartDeviceTest, TheLongTagTravelsInLatin1OneByteACharacter) {
    // The expected bytes are given without padding; the loop fills them up to the 32 of the field.
    struct Case {
        std::string profileText;
        Bytes sent;
    };
    // Tells characters from bytes: 66 bytes of UTF-8 are 33 characters, of which 32 fit, one byte
    // each.
    std::string thirtyThree;
    for (int i = 0; i < 33; ++i)
        thirtyThree += "\xC3\xA4"; // 33 times a-umlaut, 66 UTF-8 bytes
    const Case cases[] = {
        {"K\xC3\xBChler", {'K', 0xFC, 'h', 'l', 'e', 'r'}},
        {"5 \xE2\x82\xAC", {'5', ' ', '?'}},
        {thirtyThree, Bytes(32, 0xE4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profileText);
        SimulatedHartProfile profile = profileOfRevision(7);
        profile.longTag = c.profileText;
        // Replaces the fixture's device, because ask sends its requests to that one.
        m_device = SimulatedHartDevice(profile);
        const Answer longTag = ask(20);
        ASSERT_EQ(longTag.data.size(), 32u);
        Bytes expected = c.sent;
        expected.resize(32, 0);
        EXPECT_EQ(longTag.data, expected);
    }
    // E4 and B5 are single Latin-1 bytes; the profile holds them as the UTF-8 pairs C3 A4 and C2
    // B5, and reading the tag turns them back.
    Bytes written{'G', 0xE4, 'r', 0xB5};
    written.resize(32, 0);
    EXPECT_EQ(ask(22, written).firstStatus, 0);
    EXPECT_EQ(m_device.profile().longTag, "G\xC3\xA4r\xC2\xB5");
    EXPECT_EQ(ask(20).data, written);
}

// A wired device lacks the wireless commands; a wireless one keeps what is written and reports
// the rest from its profile.
TEST_F(SimulatedHartDeviceTest, OnlyAWirelessDeviceAnswersTheWirelessCommands) {
    // The built-in device has device profile 1, below the 129 from which the wireless commands are
    // answered.
    EXPECT_EQ(askExtended(769).firstStatus, SimulatedHartDevice::kNotImplemented);
    SimulatedHartProfile profile;
    profile.deviceProfile = SimulatedHartProfile::kFirstWirelessProfile;
    profile.joinStatus = 1025;
    profile.joinRetryTimer = 42;
    profile.batteryLife = 30;
    m_device = SimulatedHartDevice(profile);
    // After the number 03 01 come 15 data bytes: the join status 1025 is 04 01, and the retry
    // timer of 42 s is 1344000 ticks, 00 14 82 00.
    EXPECT_EQ(askExtended(769).data,
              (Bytes{0x03, 0x01, 0, 0x04, 0x01, 0, 0, 0, 0, 0x00, 0x14, 0x82, 0x00, 0, 0, 0, 0}));
    // The written network ID 05 14 is echoed after the command number, and the read after it shows
    // that it was kept.
    EXPECT_EQ(askExtended(773, {0x05, 0x14}).data, (Bytes{0x03, 0x05, 0x05, 0x14}));
    EXPECT_EQ(askExtended(774).data, (Bytes{0x03, 0x06, 0x05, 0x14}));
    const Bytes key{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(askExtended(768, key).firstStatus, 0);
    EXPECT_EQ(m_device.profile().joinKey, key);
    // Join mode 1 with a shed time of 1 s; a shed time of a day is too large.
    EXPECT_EQ(askExtended(771, {1, 0x00, 0x00, 0x7D, 0x00}).firstStatus, 0);
    // 7D 00 is 32000 ticks, one second, so the shed time survives the conversion to seconds and
    // back.
    EXPECT_EQ(askExtended(772).data, (Bytes{0x03, 0x04, 1, 0x00, 0x00, 0x7D, 0x00}));
    // A4 CB 80 00 is 2764800000 ticks, exactly 86400 s and so the smallest value refused.
    EXPECT_EQ(askExtended(771, {1, 0xA4, 0xCB, 0x80, 0x00}).firstStatus, 3);
    EXPECT_EQ(askExtended(778).data, (Bytes{0x03, 0x0A, 0x00, 30}));
    EXPECT_EQ(askExtended(779).data.size(), 2u + 7u);
}

TEST_F(SimulatedHartDeviceTest, DeviceVariablesAreReadBySlotCode) {
    // Device variable 1, the PV (246) and the loop current (245).
    const Answer answer = ask(9, {1, 246, 245});
    // One leading byte, 8 bytes for each of the three slots (code, classification, units, a float
    // and a status) and a time stamp of 4.
    ASSERT_EQ(answer.data.size(), 1u + 3 * 8 + 4);
    EXPECT_EQ(sub(answer.data, 1, 8), (Bytes{1, 64, 32, 0x41, 0xAC, 0x00, 0x00, 0xC0}));  // 21.5 degrees C
    // The slot names the code that was asked for, 246, although the values are those of the
    // variable mapped as PV.
    EXPECT_EQ(sub(answer.data, 9, 8), (Bytes{246, 0, 57, 0x42, 0x48, 0x00, 0x00, 0xC0})); // 50 %
    // The loop current is no entry of the variable list; the device makes up this slot from its
    // present 12 mA.
    EXPECT_EQ(sub(answer.data, 17, 8), (Bytes{245, 84, 39, 0x41, 0x40, 0x00, 0x00, 0xC0}));
    // A request has to name at least one variable.
    EXPECT_EQ(ask(9, {}).firstStatus, 5);
}

TEST_F(SimulatedHartDeviceTest, ACodeTheDeviceLacksIsNotSupportedFromRevision7AndInvalidBefore) {
    // The PV, then code 243 (battery life), which the device lacks.
    const Answer answer = ask(9, {246, 243});
    // One unknown code does not fail the request; the slot of the PV is still delivered.
    EXPECT_EQ(answer.firstStatus, 0);
    ASSERT_EQ(answer.data.size(), 1u + 2 * 8 + 4);
    // The missing variable's slot keeps its code and carries units 250, a NaN as its value and the
    // status 30.
    EXPECT_EQ(sub(answer.data, 9, 8), (Bytes{243, 0, 250, 0x7F, 0xA0, 0x00, 0x00, 0x30}));

    SimulatedHartDevice revision6(profileOfRevision(6));
    // The same request on revision 6 is refused as a whole, so the PV is not reported either.
    const auto bytes = revision6.answer(longRequest(kDefaultAddress, 9, {246, 243}));
    ASSERT_TRUE(bytes);
    const Answer refused = readAnswer(*bytes);
    EXPECT_EQ(refused.firstStatus, 2); // Invalid Selection
    EXPECT_TRUE(refused.data.empty());
}

TEST_F(SimulatedHartDeviceTest, TheRealTimeClockRunsOnTheLoopClock) {
    const Answer unset = ask(90);
    ASSERT_EQ(unset.data.size(), 15u);
    EXPECT_EQ(unset.data[14], 0x02); // uninitialised

    // Set 28 February 2024, 23:59:59.
    const uint32_t ticks = (23u * 3600 + 59 * 60 + 59) * 32000;
    const Bytes time{uint8_t(ticks >> 24), uint8_t(ticks >> 16), uint8_t(ticks >> 8), uint8_t(ticks)};
    // A leading 1 to set the clock, then day, month and the year since 1900.
    Bytes set{1, 28, 2, 124};
    set.insert(set.end(), time.begin(), time.end());
    set.insert(set.end(), {0, 0});
    const Answer echo = ask(89, set);
    EXPECT_EQ(echo.firstStatus, 0);
    // The answer repeats the first eight bytes; the two zero bytes at the end of the request are
    // not echoed.
    EXPECT_EQ(echo.data, sub(set, 0, 8));

    // The device's clock advances with the message loop, so the wait has to go through it.
    testenv::loop().sleep(2000);
    // Crosses midnight into 29 February, so the date must roll over by the leap year; one second
    // past midnight is 32000 ticks, 7D 00.
    const Answer read = ask(90);
    // Two seconds later it is 29 February, 00:00:01; the last setting and the flags follow.
    EXPECT_EQ(sub(read.data, 0, 7), (Bytes{29, 2, 124, 0x00, 0x00, 0x7D, 0x00}));
    // The second half of the answer still gives the moment that was set, without the two seconds
    // since.
    EXPECT_EQ(sub(read.data, 7, 7), sub(set, 1, 7));
    EXPECT_EQ(read.data[14], 0x00);
    // The 30th of February is no date, and the device refuses it with 9.
    EXPECT_EQ(ask(89, {1, 30, 2, 124, 0, 0, 0, 0}).firstStatus, 9);
}

} // namespace
