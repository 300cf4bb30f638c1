// A command node's argument list read from and written to its Tag.
#include "ScreenForge/CommandArguments.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScreenForge {
namespace {

using Arguments = std::vector<CommandArguments::Argument>;

// Checks both directions at once: each tag is read into arguments and must be written back
// character for character. A comma inside a piece puts it in quotes, and a quote inside a quoted
// piece is doubled.
TEST(CommandArgumentsTest, TagsReadAsTheArgumentsTheyWereWrittenFrom) {
    struct Case {
        const char* tag;
        Arguments arguments;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {",PV,1.5", {{"PV", "1.5"}}},
        {",PV,1.5,SV,abc", {{"PV", "1.5"}, {"SV", "abc"}}},
        {",PV,", {{"PV", ""}}},
        {",MF,\"Acme, LLC\",TV,2", {{"MF", "Acme, LLC"}, {"TV", "2"}}},
        {",IF,\"Asynchronous (e.g., FSK, RS-485)\"", {{"IF", "Asynchronous (e.g., FSK, RS-485)"}}},
        {",PV,\"1,5\"", {{"PV", "1,5"}}},
        {",TX,\"\"\"quoted\"\" text\"", {{"TX", "\"quoted\" text"}}},
        {",\"A,B\",x", {{"A,B", "x"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto list = CommandArguments::fromTag(c.tag);
        EXPECT_EQ(list.arguments(), c.arguments);
        EXPECT_EQ(list.tag(), c.tag);
    }
}

// Checks reading alone, since writing would not give these tags back: ",PV" reads as PV with an
// empty value, which is written ",PV,". A quote counts as opening a piece only if a closing one
// stands right before a comma or the end; otherwise it is plain text, as in "a"b.
TEST(CommandArgumentsTest, ListsOfOlderDesignsReadAsTheyAlwaysDid) {
    struct Case {
        const char* tag;
        Arguments arguments;
    };
    const std::vector<Case> cases = {
        // A name without its value, a quote that opens no quoted piece.
        {",PV", {{"PV", ""}}},
        {",TX,\"open,SV,1", {{"TX", "\"open"}, {"SV", "1"}}},
        {",TX,\"a\"b,SV,1", {{"TX", "\"a\"b"}, {"SV", "1"}}},
        {",TX,a\"b", {{"TX", "a\"b"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(CommandArguments::fromTag(c.tag).arguments(), c.arguments);
    }
}

// A comma or a leading quote calls for quoting, while a quote further inside, as in a"b, does not.
// An empty value still gets its comma, so names and values stay in pairs.
TEST(CommandArgumentsTest, OnlyPiecesThatWouldBreakTheListAreQuoted) {
    CommandArguments list;
    list.append("PV", "a\"b");
    list.append("TX", "\"lead");
    list.append("MF", "Acme, LLC");
    list.append("SV", "");
    EXPECT_EQ(list.tag(), ",PV,a\"b,TX,\"\"\"lead\",MF,\"Acme, LLC\",SV,");
    EXPECT_EQ(CommandArguments::fromTag(list.tag()).arguments(), list.arguments());
    EXPECT_EQ(CommandArguments().tag(), "");
}

} // namespace
} // namespace ScreenForge
