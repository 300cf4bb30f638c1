/*
 * Checks the text of the communication trace, from the strings that build an entry to the bytes
 * that reach the trace file and the debugger. The entry functions return plain text with a head,
 * the system tag and their parts; AppendTraceLine puts a line break and the time of day before
 * that text in the file, and hands the bare text to the debugger. The tests share the manual
 * clock, the temporary folder and the recording debugger of the test environment. A test that
 * depends on the time therefore sets the clock before it appends a line or asks for a time stamp.
 */
#include "PandevComm/CommTrace.h"

#include "PandevComm/HARTComm.h"

#include "com/Date.h"
#include "os/ManualClock.h"
#include "os/SecretTexts.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace PandevComm {
namespace {

using Lines = std::vector<std::string>;

// The date stays at 5 March 2024, so expected texts differ only in the time of day. Seconds are a
// double because the fraction carries the milliseconds: 7.25 is printed as 07.250.
void setTime(int hour, int minute, double second) {
    testenv::clock().setWallDate(com::Date::fromParts(2024, 3, 5, hour, minute, second));
}

std::string read(const std::filesystem::path& file) { return os::testing::TempFolder::read(file); }

TEST(CommTrace, AnEntryIsALineBreakTheTimeOfDayAndTheTextWithNothingAfterIt) {
    const auto file = testenv::folder().path() / "tracecomm.txt";
    setTime(9, 5, 7.25);
    AppendTraceLine(file.string(), "Abort: [HART-1]");
    setTime(23, 59, 59.8);
    AppendTraceLine(file.string(), "Transaction: [HART-1]\r\nInvokeId = I1 CommunicationReference = R\r\nF");
    // Hour and minute are written without a leading zero, seconds with two digits and milliseconds
    // with three: 9:5:07.250. The break comes before each entry, so the file starts with an empty
    // line and ends without a break, and breaks inside an entry stay as they are.
    EXPECT_EQ(read(file), "\r\n9:5:07.250 Abort: [HART-1]"
                          "\r\n23:59:59.800 Transaction: [HART-1]\r\nInvokeId = I1 CommunicationReference = R\r\nF");
    // The debugger gets neither the leading break nor the time of day, so its lines equal the
    // texts passed in.
    EXPECT_EQ(testenv::debugger().lines(),
              (Lines{"Abort: [HART-1]", "Transaction: [HART-1]\r\nInvokeId = I1 CommunicationReference = R\r\nF"}));
}

TEST(CommTrace, WithoutAWritableFileEntriesReachTheDebuggerOnly) {
    // The folder "missing" is never created, so the file cannot be opened. Tracing must not
    // disturb the communication it describes, hence no exception may leave the call.
    const auto missing = testenv::folder().path() / "missing" / "tracecomm.txt";
    EXPECT_NO_THROW(AppendTraceLine(missing.string(), "Abort: [HART-1]"));
    EXPECT_NO_THROW(AppendTraceLine("", "PrepareToRelease: [HART-1]"));
    EXPECT_EQ(testenv::debugger().lines(), (Lines{"Abort: [HART-1]", "PrepareToRelease: [HART-1]"}));
    // A failed write must not create the folder on the way, and the empty file name must not leave
    // a file in the temporary folder either.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    EXPECT_TRUE(std::filesystem::is_empty(testenv::folder().path()));
}

// A DTM trace file in a folder with a dot in its name gets its communication trace beside it.
TEST(CommTrace, TheTraceFileOfTheOptionsIsWrittenBesideTheDtmTraceFile) {
    const auto folder = testenv::folder().path() / "Data.Dir";
    std::filesystem::create_directories(folder);
    HARTComm comm;
    comm.TraceOptions(true, (folder / "trace.txt").string());
    AppendTraceLine(comm.traceFile(), "Abort: [HART-1]");
    // No time is set in this test, so the entry shows the manual clock at its starting time of
    // day, midnight.
    EXPECT_EQ(read(folder / "tracecomm.txt"), "\r\n0:0:00.000 Abort: [HART-1]");
}

TEST(CommTrace, EntriesNeverShowARegisteredSecret) {
    const auto file = testenv::folder().path() / "tracecomm.txt";
    os::SecretTexts::add("C0FFEE42");
    // The secret sits in the middle of a longer run of digits, 01 before it and 99 after it, so
    // masking has to find it inside a word and not just as a whole one.
    AppendTraceLine(file.string(), transactionEntry("HART-1", "I1", "R", "<Data byteArray=\"01C0FFEE4299\"/>"));
    EXPECT_EQ(read(file).find("C0FFEE42"), std::string::npos) << read(file);
    ASSERT_EQ(testenv::debugger().lines().size(), 1u);
    EXPECT_EQ(testenv::debugger().lines().front().find("C0FFEE42"), std::string::npos);
}

TEST(CommTrace, TimeStampTextShowsTheLocalTimeToTheMillisecond) {
    setTime(9, 5, 7.25);
    EXPECT_EQ(TimeStampText(), "2024-03-05T09:05:07.250");
    setTime(23, 0, 0);
    EXPECT_EQ(TimeStampText(), "2024-03-05T23:00:00.000");
    // 59.009 has no exact binary value. A conversion that cut off the fraction instead of rounding
    // it could end in 008.
    setTime(0, 0, 59.009);
    EXPECT_EQ(TimeStampText(), "2024-03-05T00:00:59.009");
}

TEST(CommTrace, EachEntryHasItsHeadTheSystemTagAndItsParts) {
    // The layouts are not uniform, and the differences are part of the expected text: the plain
    // disconnect entry has a blank before CommunicationReference, the device entry has none, and
    // the transaction entry keeps both ids on one line.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {connectEntry("HART-1", "I1", "<C/>"), "Connect: [HART-1]\r\nInvokeId = I1\r\n<C/>"},
        {disconnectEntry("HART-1", "I1", "R"), "Disconnect: [HART-1]\r\nInvokeId = I1\r\n CommunicationReference = R"},
        {transactionEntry("HART-1", "I1", "R", "F"),
         "Transaction: [HART-1]\r\nInvokeId = I1 CommunicationReference = R\r\nF"},
        {connectDeviceEntry("HART-1", "I1", "<C/>"), "Connect (ConnectDevice): [HART-1]\r\nInvokeId = I1\r\n<C/>"},
        {connectDeviceResultEntry("HART-1", "I1", true), "Connect (ConnectDevice): [HART-1]\r\nInvokeId = I1 returns: True"},
        {connectDeviceResultEntry("HART-1", "I1", false),
         "Connect (ConnectDevice): [HART-1]\r\nInvokeId = I1 returns: False"},
        {connectDeviceFailedEntry("HART-1", "I1"), "Connect (ConnectDevice): [HART-1]\r\nInvokeId = I1 FAILED:"},
        {disconnectDeviceEntry("HART-1", "I1", "R", "<D/>"),
         "Disconnect (DisconnectDevice): [HART-1]\r\nInvokeId = I1\r\nCommunicationReference = R\r\n<D/>"},
        {transactionDeviceEntry("HART-1", "I1", "R", "<T/>"),
         "Transaction (TransactionDevice): [HART-1]\r\nInvokeId = I1\r\nCommunicationReference = R\r\n<T/>"},
        {callTransactionErrorEntry("HART-1", 100, "HARTComm.CallTransaction: Transaction failed"),
         "Transaction (CallTransaction): [HART-1]\r\nError Number = 100\r\n"
         "Error Description = HARTComm.CallTransaction: Transaction failed"},
        {abortEntry("HART-1"), "Abort: [HART-1]"},
        {prepareToReleaseEntry("HART-1"), "PrepareToRelease: [HART-1]"},
        {onPreparedToReleaseCommunicationEntry("HART-1"), "OnPreparedToReleaseCommunication: [HART-1]"},
        {internalErrorRaiseEntry("HART-1", "HARTComm.CallDisconnect: Disconnect failed"),
         "InternalErrorRaise: [HART-1]\r\nError Description = HARTComm.CallDisconnect: Disconnect failed"},
        {onConnectResponseEntry("HART-1", "I1", "<A/>"), "OnConnectResponse: [HART-1]\r\nInvokeId = I1\r\n<A/>"},
        {onDisconnectResponseEntry("HART-1", "I1", "<A/>"), "OnDisconnectResponse: [HART-1]\r\nInvokeId = I1\r\n<A/>"},
        {onTransactionResponseEntry("HART-1", "I1", "<A/>"),
         "OnTransactionResponse: [HART-1]\r\nInvokeId = I1\r\n<A/>"},
        {onAbortEntry("HART-1", "R"), "OnAbort: [HART-1]\r\nCommunicationReference = R"},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(entry, expected);
}

TEST(CommTrace, TheQueueDumpListsThePendingRequestsThenTheActiveOne) {
    EXPECT_EQ(hasPendingRequestsEntry("HART-1", {}, std::nullopt),
              "@@Communication_HasPendingRequests: [HART-1]\r\n"
              "\tm_objPendingRequests.Count = 0\r\n"
              "\tm_objActiveRequest = Nothing");

    // The count covers the pending list alone: two pending requests and one active one give 2, and
    // the active one follows on its own line without a break at the end.
    const std::vector<QueuedRequestText> pending = {{"I2", "<answer 2/>"}, {"I3", "<answer 3/>"}};
    EXPECT_EQ(hasPendingRequestsEntry("HART-1", pending, QueuedRequestText{"I4", "<request 4/>"}),
              "@@Communication_HasPendingRequests: [HART-1]\r\n"
              "\tm_objPendingRequests.Count = 2\r\n"
              "\t[I2] \r\n<answer 2/>\r\n"
              "\t[I3] \r\n<answer 3/>\r\n"
              "\tm_objActiveRequest = [I4] \r\n<request 4/>");
}

} // namespace
} // namespace PandevComm
