#include "os/Debugger.h"
#include "os/Files.h"
#include "os/SecretTexts.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(SecretTexts, MasksEveryOccurrenceInAnyCaseAndNothingElse) {
    EXPECT_EQ(os::SecretTexts::mask("key 0AFF"), "key 0AFF");
    os::SecretTexts::add("");
    os::SecretTexts::add("0AFF");
    os::SecretTexts::add("0a ff");
    os::SecretTexts::add("0AFF");
    EXPECT_EQ(os::SecretTexts::mask("data=\"0AFF12\" 0aff, 0A FF; 0A"), "data=\"****12\" ****, *****; 0A");
    // Overlapping occurrences are both masked.
    EXPECT_EQ(os::SecretTexts::mask("0AFFAFF"), "****AFF");
    os::SecretTexts::add("FFAF");
    EXPECT_EQ(os::SecretTexts::mask("0AFFAFF"), "******F");
    os::SecretTexts::clear();
    EXPECT_EQ(os::SecretTexts::mask("0AFF"), "0AFF");
}

TEST(SecretTexts, NeitherTheDebuggerNorATraceFileSeesASecret) {
    os::testing::TempFolder folder;
    const auto file = folder.path() / "trace.txt";
    os::SecretTexts::add("C0FFEE42");
    os::Debugger::Capture capture;
    os::Debugger::output("Transaction: byteArray=\"01C0FFEE4299\"");
    os::appendLine(file, "frame 01c0ffee4299");
    os::appendText(file, "C0FFEE42");
    // Also a secret split over the pieces of a line.
    os::Debugger::output({"Transaction: byteArray=\"01C0F", "FEE4299\""});
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Transaction: byteArray=\"01********99\"",
                                                         "Transaction: byteArray=\"01********99\""}));
    EXPECT_EQ(os::readFile(file), "frame 01********99\r\n********");
}

} // namespace
