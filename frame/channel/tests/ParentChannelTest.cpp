// The stand-in parent channel in front of the simulated device, driven as a DTM drives it: HART
// communication documents in, answers later on the loop's manual clock.

#include "frame/channel/ParentChannel.h"

#include "com/Object.h"
#include "fdt/IFdtCommunicationEvents.h"
#include "frame/channel/ChannelDocument.h"
#include "frame/channel/DeviceSession.h"
#include "frame/channel/FaultScenario.h"
#include "frame/device/HartFrame.h"
#include "frame/device/SimulatedHartDevice.h"
#include "frame/device/tests/support/HartWire.h"
#include "os/ManualClock.h"
#include "os/MessageLoop.h"
#include "testenv/TestEnvironment.h"
#include "xml/SchemaCache.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using frame::ChannelDocument;
using frame::HartFault;
using frame::ParentChannel;
using frame::SimulatedHartDevice;
using frame::SimulatedHartProfile;
using frame::WireDelay;
using namespace frame::testing;
using Element = ChannelDocument::Element;
using Fault = ParentChannel::Fault;
using Request = ParentChannel::Request;

namespace {

// The caller's side of the channel: every answer, with the manual time it came at.
class Recorder : public fdt::IFdtCommunicationEvents {
public:
    // What one call brought. For an abort the invoke id stays empty and the text is the
    // communication reference, since OnAbort carries nothing else.
    struct Call {
        std::string kind;
        std::string invokeId;
        std::string text;
        int64_t atMs = 0;
    };

    void OnConnectResponse(const std::string& invokeId, const std::string& response) override {
        note("connect", invokeId, response);
    }
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override {
        note("disconnect", invokeId, response);
    }
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override {
        note("transaction", invokeId, response);
    }
    void OnAbort(const std::string& communicationReference) override { note("abort", {}, communicationReference); }

    std::vector<Call> calls;

private:
    void note(std::string kind, const std::string& invokeId, const std::string& text) {
        // The clock is read inside the call, so atMs is the moment the loop gave the answer and
        // not the moment a test looked at it.
        calls.push_back({std::move(kind), invokeId, text, testenv::clock().nowMs()});
    }
};

// The simulated device behind a spy: what the channel's wire carried to it.
class SpyDevice : public frame::HartDevice {
public:
    explicit SpyDevice(SimulatedHartProfile profile = {}) : device(std::move(profile)) {}

    std::optional<frame::HartBytes> answer(std::span<const uint8_t> request) override {
        // The frame is noted before the device gets it, so requests that the device leaves
        // unanswered are counted too. An empty list therefore means that the channel sent nothing.
        seen.emplace_back(request.begin(), request.end());
        return device.answer(request);
    }

    // Open to the tests, which add faults and change the profile while the channel already holds
    // the spy.
    SimulatedHartDevice device;
    std::vector<Bytes> seen;
};

std::string connectRequest(uint16_t pollingAddress = 0, uint16_t preambles = 5, std::string tag = "TT-101") {
    ChannelDocument::Part part;
    // The address takes the polling address, the tag and the preamble count in this order. Five
    // preambles by default is what the expected frame of command 0 and the byte count of the HART
    // timing test build on.
    part.address = ChannelDocument::Address{pollingAddress, std::move(tag), preambles};
    return ChannelDocument::writeOne(Element::ConnectRequest, std::move(part));
}

// Without data the part's data stays unset, which is not the same as an empty list of bytes.
// Neither the command nor the data length is limited here, so a test can ask for command 256 or
// 256 bytes and see the channel refuse it.
std::string transactionRequest(const std::string& reference, uint16_t command, std::optional<Bytes> data = {}) {
    ChannelDocument::Part part;
    part.communicationReference = reference;
    part.commandNumber = command;
    part.data = std::move(data);
    return ChannelDocument::writeOne(Element::TransactionRequest, std::move(part));
}

// The reference is written as given, so a test can also name a connection that does not exist.
std::string disconnectRequest(const std::string& reference) {
    ChannelDocument::Part part;
    part.communicationReference = reference;
    return ChannelDocument::writeOne(Element::DisconnectRequest, std::move(part));
}

// Holds one channel in front of one spied device, with the recorder as the caller. A test calls
// open() first, then usually connect(), and moves the loop itself to let answers through. The
// channel keeps the recorder weakly, so the strong pointer here is what keeps answers arriving.
class ParentChannelTest : public ::testing::Test {
protected:
    void open(ParentChannel::Options options = {}, SimulatedHartProfile profile = {}) {
        // Each call brings a new device and a new channel, so faults, records and connections do
        // not carry over from an earlier case of the same test. The recorder does carry over: a
        // test that opens more than once has to clear its calls or look at the last one.
        device = std::make_shared<SpyDevice>(std::move(profile));
        channel = std::make_shared<ParentChannel>(device, options);
    }

    // Connects and waits for the answer; the connection's reference.
    std::string connect() {
        EXPECT_TRUE(channel->ConnectRequest(events, "c1", ParentChannel::kHartProtocolId, connectRequest()));
        // Five seconds of manual time cover the 300 ms reply time-out as well as the 403 ms of a
        // command 0 exchange under HART timing. If the connect fails, or is never answered, the
        // reference returned is empty.
        loop().sleep(5000);
        return channel->communicationReference();
    }

    // The document, read and validated as a DTM would; a test failure when it is none.
    ChannelDocument read(const std::string& text) {
        std::string why;
        auto document = ChannelDocument::read(*schemas, text, why);
        EXPECT_TRUE(document) << why << "\n" << text;
        // An unreadable text gives an empty document, so the test goes on to its own checks after
        // the failure is noted instead of reading a missing value.
        return document.value_or(ChannelDocument{});
    }

    // The one answer so far, of that kind and invoke id, and its element; a test failure otherwise.
    std::optional<ChannelDocument::Part> onlyAnswer(const std::string& kind, const std::string& invokeId,
                                                    Element element) {
        // Anything but one call ends the check here, because the lines below read calls[0]. A
        // duplicate answer is thus as much a failure as a missing one.
        if (events->calls.size() != 1) {
            ADD_FAILURE() << events->calls.size() << " answers";
            return std::nullopt;
        }
        EXPECT_EQ(events->calls[0].kind, kind);
        EXPECT_EQ(events->calls[0].invokeId, invokeId);
        const ChannelDocument document = read(events->calls[0].text);
        const ChannelDocument::Part* part = document.find(element);
        EXPECT_TRUE(part) << "no " << ChannelDocument::nameOf(element);
        // The part is copied out because the pointer leads into the local document, which ends
        // with this function.
        return part ? std::optional<ChannelDocument::Part>(*part) : std::nullopt;
    }

    static os::MessageLoop& loop() { return testenv::loop(); }

    std::shared_ptr<xml::SchemaCache> schemas = ChannelDocument::newSchemaCache();
    std::shared_ptr<Recorder> events = std::make_shared<Recorder>();
    std::shared_ptr<SpyDevice> device;
    std::shared_ptr<ParentChannel> channel;
};

TEST_F(ParentChannelTest, ConnectPollsTheDeviceWithCommandZeroAndAnswersItsIdentityLater) {
    SimulatedHartProfile profile;
    profile.deviceId = 0x123456;
    open({}, profile);

    // The protocol id is the channel's own in lower case, and it still has to be accepted: the
    // case of the hex digits does not matter.
    ASSERT_TRUE(channel->ConnectRequest(events, "c1", "036d1498-387b-11d4-86e1-00e0987270b9", connectRequest()));
    ASSERT_EQ(device->seen.size(), 1u);
    // Five preambles of 0xFF, then 0x02 for a short frame from the master, 0x80 for the primary
    // master with polling address 0, command 0 and a byte count of 0. The check byte is the
    // exclusive or of everything after the preambles: 0x02 ^ 0x80 = 0x82.
    EXPECT_EQ(device->seen[0], (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x80, 0x00, 0x00, 0x82}));
    EXPECT_TRUE(events->calls.empty()) << "never answered inside the request call";

    // With no wire delay the answer is due at once, so handling the posted calls is enough and the
    // clock need not move.
    loop().doEvents();
    const auto response = onlyAnswer("connect", "c1", Element::ConnectResponse);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->communicationReference.value_or("").empty());
    EXPECT_EQ(*response->communicationReference, channel->communicationReference());
    ASSERT_TRUE(response->address);
    EXPECT_EQ(response->address->pollingAddress, 0);
    EXPECT_EQ(response->address->tag, "TT-101");
    EXPECT_EQ(response->address->preambleCount, 5);
    ASSERT_TRUE(response->longAddress);
    // The profile sets only the device id, so the manufacturer 250 and the type 1 are what the
    // simulated device reports by default.
    EXPECT_EQ(response->longAddress->manufacturerId, 250u);
    EXPECT_EQ(response->longAddress->deviceTypeId, 1u);
    EXPECT_EQ(response->longAddress->deviceId, 0x123456u);
}

// The manufacturer comes from the manufacturer code on HART 7, from the first identity byte
// before; the device type is the second identity byte.
TEST_F(ParentChannelTest, TheLongAddressFollowsTheRevisionOfTheDevice) {
    // The manufacturer 0x6001 does not fit in one byte, so the first row passes only when the
    // 16-bit code is used. Its type 0xE5A1 shows that just the low byte, 0xA1, reaches the
    // LongAddress. On revisions 6 and 5 the manufacturer 38 fits in the single identity byte.
    struct Case {
        int revision;
        uint16_t manufacturerId;
        uint16_t expandedDeviceType;
        uint32_t expectedManufacturer;
        uint32_t expectedDeviceType;
    } cases[] = {
        {7, 0x6001, 0xE5A1, 0x6001, 0xA1},
        {6, 38, 0x0007, 38, 7},
        {5, 38, 0x0007, 38, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.revision);
        SimulatedHartProfile profile;
        profile.revision = c.revision;
        profile.manufacturerId = c.manufacturerId;
        profile.expandedDeviceType = c.expandedDeviceType;
        open({}, profile);
        connect();
        // The last call is the one to read, since the recorder still holds the answers of the
        // earlier revisions.
        const ChannelDocument answer = read(events->calls.back().text);
        const ChannelDocument::Part* response = answer.find(Element::ConnectResponse);
        ASSERT_TRUE(response && response->longAddress);
        EXPECT_EQ(response->longAddress->manufacturerId, c.expectedManufacturer);
        EXPECT_EQ(response->longAddress->deviceTypeId, c.expectedDeviceType);
        // The channel then reaches the device on its unique address.
        ASSERT_TRUE(channel->TransactionRequest("t1", transactionRequest(channel->communicationReference(), 1)));
        loop().sleep(1000);
        // The document is a temporary that lives until the end of this statement, so the pointer
        // find() gives may be tested here but not kept.
        EXPECT_TRUE(read(events->calls.back().text).find(Element::TransactionResponse));
    }
}

TEST_F(ParentChannelTest, ATransactionIsAnsweredAfterTheWireDelayAsOneTransactionResponse) {
    open({WireDelay::fixed(50), ParentChannel::kDefaultReplyTimeoutMs});
    const std::string reference = connect();
    events->calls.clear();
    // Taken after connect(), which has moved the clock by five seconds. The request below is sent
    // at this very time, because nothing moves the clock in between.
    const int64_t sentAt = testenv::clock().nowMs();

    ASSERT_TRUE(channel->TransactionRequest("t-3", transactionRequest(reference, 3)));
    const auto address = device->device.uniqueAddress();
    // The device has the frame as soon as the request call returns. The wire delay holds back just
    // the answer, not the exchange with the device.
    EXPECT_EQ(device->seen.back(), longRequest(address, 3));
    // One millisecond before the delay ends there must be no answer, and the next one brings it.
    // Together the two steps fix the delay at exactly 50 ms.
    loop().sleep(49);
    EXPECT_TRUE(events->calls.empty());
    loop().sleep(1);
    ASSERT_EQ(events->calls.size(), 1u);
    EXPECT_EQ(events->calls[0].kind, "transaction");
    EXPECT_EQ(events->calls[0].invokeId, "t-3");
    EXPECT_EQ(events->calls[0].atMs, sentAt + 50);

    const ChannelDocument answer = read(events->calls[0].text);

    const ChannelDocument::Part* response = answer.find(Element::TransactionResponse);
    ASSERT_TRUE(response && response->status && response->data);
    EXPECT_EQ(response->commandNumber, 3);
    EXPECT_EQ(response->communicationReference, reference);
    EXPECT_EQ(response->status->responseCode, 0);
    EXPECT_EQ(response->status->fieldDeviceStatus, 0);
    EXPECT_FALSE(response->status->communicationStatus);
    // Command 3 gives the loop current as four bytes and then four variables of a unit code and a
    // four-byte value each: 4 + 4 * 5 = 24.
    ASSERT_EQ(response->data->size(), 24u);
    // 41400000 is the big-endian float 12.0, the loop current that comes first in the data.
    EXPECT_EQ(frame::HartEncoding::hexText(*response->data).substr(0, 8), "41400000");
    // The extra time runs well past the reply time-out and shows that neither a second answer nor
    // a late time-out error follows.
    loop().sleep(5000);
    EXPECT_EQ(events->calls.size(), 1u);
}

// Command 0 with 5 preambles each way is 10 bytes out and 34 back: 44 * 11 bits at 1200 bit/s.
TEST_F(ParentChannelTest, HartTimingCountsEveryByteOfBothFrames) {
    open({WireDelay::hart(), ParentChannel::kDefaultReplyTimeoutMs});
    ASSERT_TRUE(channel->ConnectRequest(events, "c1", ParentChannel::kHartProtocolId, connectRequest()));
    // 44 * 11 = 484 bits take 403.33 ms, which rounds to 403. So 402 ms is still too early and one
    // more millisecond brings the answer.
    loop().sleep(402);
    EXPECT_TRUE(events->calls.empty());
    loop().sleep(1);
    ASSERT_EQ(events->calls.size(), 1u);
    // The last record is the connect answer, whose wire holds just the device's frame. The
    // request's bytes have to be added from what the spy saw.
    EXPECT_EQ(channel->record().back().wire.size() + device->seen[0].size(), 44u);
}

TEST_F(ParentChannelTest, WireDelaysReadFromTheCommandLine) {
    struct Case {
        const char* text;
        // Twelve bytes under HART timing are 132 bits, exactly 110 ms, so no rounding plays a
        // part. The value 10000 is the largest one taken. The fourteen nines still fit in 64 bits
        // and fail on that limit, while "5ms" fails because text is left after the number.
        std::optional<int64_t> msOfTwelveBytes;
    } cases[] = {{"hart", 110},
                 {"0", 0},
                 {"50", 50},
                 {"10000", 10000},
                 {"10001", std::nullopt},
                 {"99999999999999", std::nullopt},
                 {"-1", std::nullopt},
                 {"5ms", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto delay = WireDelay::parse(c.text);
        ASSERT_EQ(delay.has_value(), c.msOfTwelveBytes.has_value());
        if (delay) {
            EXPECT_EQ(delay->of(12), *c.msOfTwelveBytes);
        }
    }
}

// A drawn delay stays within its bound, reaches both ends of it, and draws the same sequence again
// from the same seed, shared by its copies.
TEST_F(ParentChannelTest, DrawnWireDelaysStayWithinTheirBoundAndRepeatWithTheSeed) {
    const WireDelay delay = WireDelay::drawn(20, 7);
    const WireDelay copy = delay;
    std::vector<int64_t> drawn;
    // Original and copy draw in turn. With a generator each, they would give every number twice,
    // and the comparison with a single generator below would fail.
    for (int i = 0; i < 400; ++i)
        drawn.push_back(i % 2 == 0 ? delay.of(12) : copy.of(12));
    // There are 21 possible values, 0 to 20, and 400 draws, enough to expect both ends. The fixed
    // seed makes the outcome the same in each run with the same standard library.
    EXPECT_EQ(*std::min_element(drawn.begin(), drawn.end()), 0);
    EXPECT_EQ(*std::max_element(drawn.begin(), drawn.end()), 20);
    const WireDelay again = WireDelay::drawn(20, 7);
    // The byte count is 0 here and was 12 above: a drawn delay takes no notice of it, and only the
    // place in the sequence counts.
    for (int i = 0; i < 400; ++i)
        ASSERT_EQ(again.of(0), drawn[static_cast<std::size_t>(i)]) << "draw " << i;
    EXPECT_EQ(delay.text(), "0-20 ms");
}

// What the device does to an exchange becomes the answer: the channel's own errors 1 and 2, or
// the device's status in the document.
TEST_F(ParentChannelTest, TheDevicesFaultsReachTheTransactionAnswer) {
    // An empty optional means that the answer must not hold that value. The communication error
    // 0x10 comes back as 0x90, because the top bit of the first status byte marks it as one. Busy
    // is no error of the channel: the device did answer, with response code 32.
    struct Case {
        const char* name;
        HartFault fault;
        int64_t answeredAfterMs;
        std::optional<int32_t> errorCode;
        std::optional<uint8_t> communicationStatus;
        std::optional<uint8_t> responseCode;
    } cases[] = {
        {"no answer", HartFault::noAnswer(), 300, ParentChannel::kNoResponse, {}, {}},
        {"bad check byte", HartFault::badChecksum(), 0, ParentChannel::kInvalidResponse, {}, {}},
        {"communication error", HartFault::communicationError(0x10), 0, {}, 0x90, {}},
        {"busy", HartFault::busy(), 0, {}, {}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        const std::string reference = connect();
        // Added after the connect, since the fault would otherwise hit command 0 and no connection
        // would open.
        device->device.addFault(c.fault);
        events->calls.clear();
        ASSERT_TRUE(channel->TransactionRequest("t1", transactionRequest(reference, 1)));
        // A silent device is answered only when the 300 ms are over, so 299 ms must pass without a
        // call. The other cases have no delay, and the single millisecond below is enough for
        // them.
        if (c.answeredAfterMs > 0) {
            loop().sleep(c.answeredAfterMs - 1);
            EXPECT_TRUE(events->calls.empty());
        }
        loop().sleep(1);
        ASSERT_EQ(events->calls.size(), 1u);
        const ChannelDocument answer = read(events->calls[0].text);
        if (c.errorCode) {
            ASSERT_TRUE(answer.error);
            EXPECT_EQ(answer.error->code, *c.errorCode);
            EXPECT_EQ(answer.error->description, *c.errorCode == ParentChannel::kNoResponse
                                                     ? ParentChannel::kNoResponseText
                                                     : ParentChannel::kInvalidResponseText);
            EXPECT_FALSE(answer.find(Element::TransactionResponse));
            continue;
        }
        const ChannelDocument::Part* response = answer.find(Element::TransactionResponse);
        ASSERT_TRUE(response && response->status);
        // The optionals are compared whole, so a value where none is expected fails just as a
        // wrong one does.
        EXPECT_EQ(response->status->communicationStatus, c.communicationStatus);
        EXPECT_EQ(response->status->responseCode, c.responseCode);
        EXPECT_EQ(response->data.has_value(), !c.communicationStatus) << "a communication error carries no data";
    }
}

// A device that answers with fewer preambles than a master needs (one that reports none for its
// answers) is told as such, the command named, not as any garbled reply.
TEST_F(ParentChannelTest, AReplyWithTooFewPreamblesSaysSo) {
    // The expected text is built from these two halves around the command and the count, for
    // example "0 has 1 preamble", with the singular for one. The last case has two preambles, the
    // fewest that still count as a reply, and so expects no description.
    const std::string tooFew = std::string(ParentChannel::kInvalidResponseText) + ": the reply to command ";
    const std::string needed = "; a master finds the start of a frame only after 2 or more";
    const struct {
        const char* what;
        uint8_t preambles;
        bool atConnect;
        std::string description; // empty: answered
    } cases[] = {
        {"none at the connect", 0, true, tooFew + "0 has 0 preambles" + needed},
        {"one at the connect", 1, true, tooFew + "0 has 1 preamble" + needed},
        {"none for a transaction", 0, false, tooFew + "1 has 0 preambles" + needed},
        {"two for a transaction", 2, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimulatedHartProfile profile;
        // For the connect cases the device is built with too few preambles. For the others the
        // profile is changed after connect(), so that the reply to command 0 still gets through
        // and the fault shows at the transaction.
        if (c.atConnect)
            profile.responsePreambles = c.preambles;
        open({}, profile);
        events->calls.clear();
        if (c.atConnect) {
            ASSERT_TRUE(channel->ConnectRequest(events, "c1", ParentChannel::kHartProtocolId, connectRequest()));
        } else {
            const std::string reference = connect();
            device->device.profile().responsePreambles = c.preambles;
            events->calls.clear();
            ASSERT_TRUE(channel->TransactionRequest("t1", transactionRequest(reference, 1)));
        }
        loop().sleep(1000);
        ASSERT_EQ(events->calls.size(), 1u);
        const ChannelDocument answer = read(events->calls[0].text);
        // An answer without an error counts as an empty description, so one comparison serves both
        // the failing cases and the answered one.
        EXPECT_EQ(answer.error ? answer.error->description : "", c.description);
        if (answer.error) {
            EXPECT_EQ(answer.error->code, ParentChannel::kInvalidResponse);
        }
    }
}

TEST_F(ParentChannelTest, ASilentDeviceFailsTheConnectWithNoResponse) {
    open();
    device->device.addFault(HartFault::noAnswer());
    ASSERT_TRUE(channel->ConnectRequest(events, "c1", ParentChannel::kHartProtocolId, connectRequest()));
    // Exactly the default reply time-out. The error is given at the end of it, with no wire delay
    // added.
    loop().sleep(300);
    ASSERT_EQ(events->calls.size(), 1u);
    const ChannelDocument answer = read(events->calls[0].text);
    ASSERT_TRUE(answer.error);
    EXPECT_EQ(answer.error->code, ParentChannel::kNoResponse);
    EXPECT_FALSE(answer.find(Element::ConnectResponse));
    EXPECT_TRUE(channel->communicationReference().empty());
    // Not connected, the channel takes the next connect.
    device->device.clearFaults();
    // The failed connect must leave the channel idle. If it still counted as connecting, this
    // request would be refused and the reference would stay empty.
    EXPECT_FALSE(connect().empty());
}

TEST_F(ParentChannelTest, DisconnectAnswersWithTheReferenceAndEndsTheConnection) {
    open();
    const std::string reference = connect();
    events->calls.clear();
    ASSERT_TRUE(channel->DisconnectRequest("d1", disconnectRequest(reference)));
    EXPECT_TRUE(events->calls.empty());
    // Nothing goes to the device for a disconnect, and the answer still comes as a posted call
    // that the loop has to run.
    loop().doEvents();
    const auto response = onlyAnswer("disconnect", "d1", Element::DisconnectResponse);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->communicationReference, reference);

    // The old reference was valid a moment ago, so this refusal shows that the connection has
    // ended and not that the name is wrong.
    EXPECT_FALSE(channel->TransactionRequest("t1", transactionRequest(reference, 1)));
    const std::string next = connect();
    EXPECT_FALSE(next.empty());
    EXPECT_NE(next, reference) << "each connection has a reference of its own";
}

// Requests that do not fit are refused, and nothing follows them.
TEST_F(ParentChannelTest, RequestsThatDoNotFitAreRefused) {
    open();
    // The request's empty reference equals the channel's while nothing is connected. Comparing the
    // two would let it pass, so the channel also has to check that a connection is open.
    EXPECT_FALSE(channel->TransactionRequest("t0", transactionRequest("", 1))) << "not connected";
    EXPECT_FALSE(channel->ConnectRequest(events, "c0", "{00000000-0000-0000-0000-000000000000}", connectRequest()));
    EXPECT_FALSE(channel->ConnectRequest(events, "c0", ParentChannel::kHartProtocolId, "<FDT/>"));
    // HART polling addresses go from 0 to 63, so 64 is the first one that no device can have.
    EXPECT_FALSE(channel->ConnectRequest(events, "c0", ParentChannel::kHartProtocolId, connectRequest(64)));
    // A valid document of the schema, but with the element of another request. The kind has to fit
    // the call.
    EXPECT_FALSE(channel->ConnectRequest(events, "c0", ParentChannel::kHartProtocolId, disconnectRequest("x")));
    const std::string reference = connect();
    ASSERT_FALSE(reference.empty());
    events->calls.clear();
    // The requests are made while this array is filled, from top to bottom, on the one open
    // connection. The loop below merely looks at the results, so an entry that closed the
    // connection would disturb those after it.
    const struct {
        const char* name;
        bool accepted;
    } refusals[] = {
        {"a second connect", channel->ConnectRequest(events, "c2", ParentChannel::kHartProtocolId, connectRequest())},
        {"another reference", channel->TransactionRequest("t1", transactionRequest(reference + "x", 1))},
        {"a command beyond 255", channel->TransactionRequest("t2", transactionRequest(reference, 256))},
        {"data beyond 255 bytes",
         channel->TransactionRequest("t2", transactionRequest(reference, 17, Bytes(256, 0x41)))},
        {"no document", channel->TransactionRequest("t3", "command 1")},
        {"a connect document", channel->TransactionRequest("t4", connectRequest())},
        {"a disconnect of another reference", channel->DisconnectRequest("d1", disconnectRequest("x"))},
        {"an abort without its element", channel->AbortRequest(disconnectRequest(reference))},
    };
    for (const auto& refusal : refusals)
        EXPECT_FALSE(refusal.accepted) << refusal.name;
    // The time is there to let a wrongly posted answer or abort come out. Without it the check
    // that nothing was called would prove little.
    loop().sleep(5000);
    EXPECT_TRUE(events->calls.empty());
    EXPECT_EQ(channel->communicationReference(), reference) << "a refused request leaves the connection";

    // The most data a frame's byte count can tell still goes on the wire, counted right.
    ASSERT_TRUE(channel->TransactionRequest("t5", transactionRequest(reference, 17, Bytes(255, 0x41))));
    // The loop has not run since the request, so the last record is still the request and its wire
    // is the frame that was sent. 255 data bytes fill the one-byte count to 0xFF.
    const auto sent = frame::HartFrame::read(channel->record().back().wire, frame::HartFrame::kMasterToDevice);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->data.size(), 255u);
    EXPECT_TRUE(sent->checksumOk);
}

TEST_F(ParentChannelTest, AnAbortDropsThePendingAnswersAndEndsTheConnection) {
    open({WireDelay::fixed(50), ParentChannel::kDefaultReplyTimeoutMs});
    const std::string reference = connect();
    events->calls.clear();
    ASSERT_TRUE(channel->TransactionRequest("t1", transactionRequest(reference, 1)));
    // The answer to t1 is still 50 ms away at this point. It has to be withdrawn with the
    // connection and not delivered to a caller that has already given up.
    ASSERT_TRUE(channel->AbortRequest(ChannelDocument::writeOne(Element::Abort)));
    loop().sleep(5000);
    // Neither the dropped answer nor an OnAbort may arrive, since the caller ended the connection
    // itself.
    EXPECT_TRUE(events->calls.empty());
    EXPECT_EQ(channel->pendingAnswers(), 0u);
    EXPECT_FALSE(channel->TransactionRequest("t2", transactionRequest(reference, 1)));
    EXPECT_FALSE(connect().empty()) << "the channel takes a new connect";
    // An abort text met before is taken again; any other text is still read, and refused when it
    // is no abort.
    EXPECT_FALSE(channel->AbortRequest(ChannelDocument::writeOne(Element::Abort) + "<more/>"));
    // A valid document that names the open connection, yet no abort. It is refused and leaves the
    // connection open for the abort below.
    EXPECT_FALSE(channel->AbortRequest(disconnectRequest(channel->communicationReference())));
    EXPECT_TRUE(channel->AbortRequest(ChannelDocument::writeOne(Element::Abort)));
}

// The channel's own faults, each as a DTM sees it.
TEST_F(ParentChannelTest, ChannelFaultsRefuseErrOrKeepSilent) {
    // Refused: False, and the record says so.
    open();
    // This fault is for connects only. The refusal comes before the wire, so the device sees
    // nothing, but the request is recorded all the same.
    channel->addFault(Fault::refuse(Request::Connect));
    EXPECT_FALSE(channel->ConnectRequest(events, "c1", ParentChannel::kHartProtocolId, connectRequest()));
    EXPECT_FALSE(channel->record().back().accepted);
    EXPECT_TRUE(device->seen.empty());

    // A connect answered with the channel's communication error, without asking the device.
    open();
    channel->addFault(Fault::connectError(8, "Channel busy"));
    EXPECT_TRUE(connect().empty());
    // The refused connect above has left no call in the shared recorder, so this error is the
    // first and only one.
    ASSERT_EQ(events->calls.size(), 1u);
    const ChannelDocument failed = read(events->calls[0].text);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->code, 8);
    EXPECT_EQ(failed.error->description, "Channel busy");
    EXPECT_TRUE(device->seen.empty());

    // A connect answer without the long address.
    open();
    channel->addFault(Fault::noLongAddress());
    // The connection opens as usual, and only the answer lacks the address.
    EXPECT_FALSE(connect().empty());
    const ChannelDocument answer = read(events->calls.back().text);
    const ChannelDocument::Part* response = answer.find(Element::ConnectResponse);
    ASSERT_TRUE(response);
    EXPECT_FALSE(response->longAddress);
    EXPECT_TRUE(response->address);

    // An answer that is no document.
    open();
    // Limited to transactions, so that the connect gets a proper answer and there is a reference
    // to send with.
    channel->addFault(Fault::notADocument(Request::Transaction));
    const std::string reference = connect();
    ASSERT_TRUE(channel->TransactionRequest("t1", transactionRequest(reference, 1)));
    loop().sleep(1000);
    EXPECT_EQ(events->calls.back().text, ParentChannel::kNoDocumentText);
    std::string why;
    EXPECT_FALSE(ChannelDocument::read(*schemas, events->calls.back().text, why));
}

TEST_F(ParentChannelTest, AChannelThatNeverAnswersCallsNothingEver) {
    open();
    channel->addFault(Fault::neverAnswer());
    ASSERT_TRUE(channel->ConnectRequest(events, "c1", ParentChannel::kHartProtocolId, connectRequest()));
    // An hour on the manual clock, far beyond the reply time-out, so even a late error would have
    // shown.
    loop().sleep(3600 * 1000);
    EXPECT_TRUE(events->calls.empty());
    EXPECT_EQ(loop().pendingCount(), 0u) << "nothing is waiting to answer";
    // This is how silence differs from a refusal: the request is accepted and the exchange with
    // the device takes place, but no answer is posted.
    EXPECT_EQ(device->seen.size(), 1u) << "the request went out on the wire";
}

TEST_F(ParentChannelTest, AnAbortAfterTheSecondTransactionComesRightAfterItsAnswer) {
    open();
    channel->addFault(Fault::abortAfter(2));
    const std::string reference = connect();
    events->calls.clear();
    for (const char* invokeId : {"t1", "t2"}) {
        ASSERT_TRUE(channel->TransactionRequest(invokeId, transactionRequest(reference, 1)));
        // One run of the loop gives the second answer and also the abort which that answer posts,
        // because neither has a delay.
        loop().doEvents();
    }
    // Two answers and the abort. The abort does not replace the second answer but comes after it
    // as a call of its own, at the same manual time.
    ASSERT_EQ(events->calls.size(), 3u);
    EXPECT_EQ(events->calls[1].kind, "transaction");
    EXPECT_EQ(events->calls[1].invokeId, "t2");
    EXPECT_EQ(events->calls[2].kind, "abort");
    EXPECT_EQ(events->calls[2].text, reference);
    EXPECT_EQ(events->calls[2].atMs, events->calls[1].atMs);
    EXPECT_TRUE(channel->communicationReference().empty());
    EXPECT_FALSE(channel->TransactionRequest("t3", transactionRequest(reference, 1)));
}

TEST_F(ParentChannelTest, AnAbortAtTheThirdTransactionTakesItsPlaceAfterTheOthersWereAnswered) {
    open({WireDelay::fixed(20)});
    channel->addFault(Fault::abortAt(3));
    const std::string reference = connect();
    // The connect has already sent command 0, so the frames of the transactions are counted from
    // here.
    const std::size_t sentBefore = device->seen.size();
    events->calls.clear();
    for (const char* invokeId : {"t1", "t2", "t3"}) {
        ASSERT_TRUE(channel->TransactionRequest(invokeId, transactionRequest(reference, 1)));
        // The sleep equals the wire delay, so each request is answered before the next one is
        // sent. t3 goes out at the moment t2 is answered, and the abort follows 20 ms later in
        // place of its answer.
        loop().sleep(20);
    }
    ASSERT_EQ(events->calls.size(), 3u);
    EXPECT_EQ(events->calls[1].invokeId, "t2");
    EXPECT_EQ(events->calls[2].kind, "abort");
    EXPECT_EQ(events->calls[2].text, reference);
    EXPECT_EQ(events->calls[2].atMs - events->calls[1].atMs, 20) << "after the request's time on the wire";
    EXPECT_EQ(device->seen.size(), sentBefore + 2) << "the third request never reached the device";
    EXPECT_TRUE(channel->communicationReference().empty());
    EXPECT_FALSE(channel->TransactionRequest("t4", transactionRequest(reference, 1)));
}

// Each named fault of an upload, as a master meets it: commands 0, 3 and 12 are answered, then
// command 13 is sent until it is answered normally, at most four times.
TEST_F(ParentChannelTest, EachUploadFaultHitsCommandThirteenAfterTheFirstThreeWereAnswered) {
    // The outcomes are listed per attempt. Busy passes after two tries, so its list ends early
    // with response code 0. After an abort the connection is gone and the three later attempts are
    // refused by the channel itself.
    const struct {
        const char* name;
        std::vector<std::string> outcomesOf13;
    } cases[] = {
        {"busy", {"response code 32", "response code 32", "response code 0"}},
        {"timeout", {"error 1", "error 1", "error 1", "error 1"}},
        {"error", {"response code 16", "response code 16", "response code 16", "response code 16"}},
        {"abort", {"abort", "refused", "refused", "refused"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        const auto scenario = frame::FaultScenario::parse(c.name);
        ASSERT_TRUE(scenario);
        EXPECT_EQ(scenario->name(), c.name);
        // The scenario gets both sides, since an abort comes from the channel while a busy code
        // comes from the device. It is applied before the connect and must not disturb it.
        scenario->applyTo(device->device, *channel);
        const std::string reference = connect();
        // What became of one request: its response code, the channel's error, an abort, or a refusal.
        const auto send = [&](uint16_t command) -> std::string {
            // Cleared for each request, so the count below covers this request alone.
            events->calls.clear();
            if (!channel->TransactionRequest("t", transactionRequest(reference, command)))
                return "refused";
            // A second is longer than the 300 ms time-out, so a silent device has already become
            // error 1 when the calls are counted.
            loop().sleep(1000);
            if (events->calls.size() != 1)
                return std::to_string(events->calls.size()) + " answers";
            if (events->calls[0].kind == "abort")
                return "abort";
            const ChannelDocument answer = read(events->calls[0].text);
            if (answer.error)
                return "error " + std::to_string(answer.error->code);
            const auto* response = answer.find(Element::TransactionResponse);
            return response && response->status && response->status->responseCode
                       ? "response code " + std::to_string(*response->status->responseCode)
                       : "no response code";
        };
        for (const uint16_t command : {0, 3, 12})
            EXPECT_EQ(send(command), "response code 0") << "command " << command;
        std::vector<std::string> outcomes;
        // Ends at the first normal answer or after four attempts, whichever comes first. The check
        // for an empty list lets the first attempt through, as there is no last outcome to look at
        // yet.
        while (outcomes.size() < 4 && (outcomes.empty() || outcomes.back() != "response code 0"))
            outcomes.push_back(send(13));
        EXPECT_EQ(outcomes, c.outcomesOf13);
    }
    EXPECT_FALSE(frame::FaultScenario::parse("Busy")) << "names are taken as written";
    EXPECT_FALSE(frame::FaultScenario::parse(""));
}

TEST_F(ParentChannelTest, TheRecordKeepsEveryRequestAndAnswerWithItsWireBytes) {
    open();
    const std::string reference = connect();
    ASSERT_TRUE(channel->TransactionRequest("t1", transactionRequest(reference, 6, Bytes{0x00})));
    loop().doEvents();
    ASSERT_TRUE(channel->DisconnectRequest("d1", disconnectRequest(reference)));
    // Each request is answered before the next is made, which gives the record its strict order of
    // request and answer.
    loop().doEvents();

    const auto& record = channel->record();
    const struct {
        Request kind;
        bool isAnswer;
        const char* invokeId;
    } expected[] = {
        {Request::Connect, false, "c1"},     {Request::Connect, true, "c1"},     {Request::Transaction, false, "t1"},
        {Request::Transaction, true, "t1"},  {Request::Disconnect, false, "d1"}, {Request::Disconnect, true, "d1"},
    };
    // Stops the test when the size is wrong, because the loop and the lines after it read the
    // record by index.
    ASSERT_EQ(record.size(), std::size(expected));
    for (std::size_t i = 0; i < record.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record[i].kind, expected[i].kind);
        EXPECT_EQ(record[i].isAnswer, expected[i].isAnswer);
        EXPECT_EQ(record[i].invokeId, expected[i].invokeId);
        EXPECT_TRUE(record[i].accepted);
    }
    EXPECT_EQ(record[0].text, connectRequest());
    EXPECT_EQ(record[1].text, events->calls[0].text);
    // The connect has taught the channel the device's unique address, so this transaction goes out
    // as a long frame.
    EXPECT_EQ(record[2].wire, longRequest(device->device.uniqueAddress(), 6, {0x00}));
    const Answer reply = readAnswer(record[3].wire);
    // 0x06 marks a frame from the device, and 0x80 is added for the long address: 0x86.
    EXPECT_EQ(reply.delimiter, 0x86) << "the answer's wire bytes are the device's frame";
    EXPECT_EQ(reply.command, 6);
    EXPECT_TRUE(reply.checksumOk);
    // A disconnect is settled in the channel without the device, so there are no bytes to keep.
    EXPECT_TRUE(record[4].wire.empty());
}

// A channel that serves a long session keeps only its last exchanges; a test that reads them all
// asks for them all.
TEST_F(ParentChannelTest, TheRecordKeepsTheLastThousandExchangesUnlessAskedToKeepAll) {
    for (const bool keepAll : {false, true}) {
        SCOPED_TRACE(keepAll);
        ParentChannel::Options options;
        options.keepWholeRecord = keepAll;
        open(options);
        const std::string reference = connect();
        constexpr int kTransactions = 600;
        for (int i = 0; i < kTransactions; ++i) {
            ASSERT_TRUE(channel->TransactionRequest("t" + std::to_string(i), transactionRequest(reference, 1)));
            loop().doEvents();
        }
        // One request and one answer for the connect and for each of the 600 transactions: 2 +
        // 1200 = 1202.
        const std::size_t all = 2 + 2 * kTransactions;
        // The total counts the dropped entries too, so it is 1202 in both runs, whatever the
        // record still holds.
        EXPECT_EQ(channel->recorded(), all);
        const auto& record = channel->record();
        ASSERT_EQ(record.size(), keepAll ? all : ParentChannel::kRecordLimit);
        // With the limit of 1000, 202 entries are dropped: the two of the connect and the 200 of
        // t0 to t99. The oldest one left is the request t100.
        EXPECT_EQ(record.front().invokeId, keepAll ? "c1" : "t100") << "the oldest go first";
        EXPECT_EQ(record.back().invokeId, "t599");
        EXPECT_TRUE(record.back().isAnswer);
    }
}

// The channel goes with its owner: an answer still on its way then reaches no one.
TEST_F(ParentChannelTest, AReleasedChannelLeavesNothingBehind) {
    // Counted before the channel exists, so creating and releasing it must cancel out. A reference
    // left behind, for instance in a posted call, would keep the count higher.
    const long before = com::Object::liveCount();
    open({WireDelay::fixed(50), ParentChannel::kDefaultReplyTimeoutMs});
    ASSERT_TRUE(channel->ConnectRequest(events, "c1", ParentChannel::kHartProtocolId, connectRequest()));
    // The last strong reference goes while the connect answer is still 50 ms away.
    channel.reset();
    // Checked before the clock moves: the posted call has to be withdrawn with the channel, not
    // just find nobody when its time comes. The recorder is still alive, so a late answer would be
    // seen.
    EXPECT_EQ(loop().pendingCount(), 0u);
    loop().sleep(1000);
    EXPECT_TRUE(events->calls.empty());
    EXPECT_EQ(com::Object::liveCount(), before);
}

// pandev-frame's device job: connect, the commands, disconnect, each answer awaited.
TEST_F(ParentChannelTest, ADeviceSessionRunsItsCommandsThroughTheChannel) {
    open({WireDelay::hart(), ParentChannel::kDefaultReplyTimeoutMs});
    auto session = std::make_shared<frame::DeviceSession>(channel, 10000);
    ChannelDocument::Address address{0, "SIM-7", 5};
    const std::vector<frame::DeviceSession::Command> commands{*frame::DeviceSession::Command::parse("0"),
                                                              *frame::DeviceSession::Command::parse("6:00")};
    EXPECT_TRUE(session->run(address, commands));
    EXPECT_TRUE(session->failures().empty());
    // Connect, command 0, command 6 and disconnect, each with a request and an answer: 4 * 2 = 8.
    EXPECT_EQ(channel->record().size(), 8u);

    // The fault leaves the connect's command 0 alone and hits command 1, so the session gets its
    // connection and fails on the command itself.
    device->device.addFault(HartFault::noAnswer(1));
    EXPECT_FALSE(session->run(address, {*frame::DeviceSession::Command::parse("1")}));
    ASSERT_EQ(session->failures().size(), 1u);
    EXPECT_EQ(session->failures()[0], "the channel answered command 1 with error 1: No response from device");

    // None of these is a command: 256 is beyond one byte, "3:0" has half a byte, "3:zz" has no hex
    // digits, ":01" has no number, and the last has 256 bytes of data, one more than a frame can
    // count.
    for (const std::string& text : {std::string("256"), std::string("x"), std::string("3:0"), std::string("3:zz"),
                                    std::string(""), std::string(":01"), "17:" + std::string(2 * 256, 'A')})
        EXPECT_FALSE(frame::DeviceSession::Command::parse(text)) << text;
    // Two hex digits make a byte, so 510 digits are the 255 bytes that are still allowed.
    const auto longest = frame::DeviceSession::Command::parse("17:" + std::string(2 * 255, 'A'));
    ASSERT_TRUE(longest);
    EXPECT_EQ(longest->data->size(), 255u);
}

} // namespace
