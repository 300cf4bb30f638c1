/*
 * Checks VB-style text functions on UTF-8 strings: positions and lengths count characters, not
 * bytes, and start at 1, with 0 for not found. Positions below 1 and negative lengths raise
 * InvalidProcedureCall, while a start past the end gives empty text or 0. The later tests convert
 * between UTF-8 and ANSI, UTF-16 and Latin-1, largely by going there and back. A character the
 * target cannot hold becomes "?" in ANSI, but makes the whole Latin-1 conversion return no value.
 */
#include "com/Strings.h"

#include "ErrorCheck.h"

using namespace com;

namespace {

const std::string iAcute = "\xC3\xAD";     // í
const std::string euro = "\xE2\x82\xAC";   // €

TEST(Strings, TrimCaseAndLength) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\ta\t"), "\ta\t"); // spaces only, as VB trims
    EXPECT_EQ(LTrim("  a "), "a ");
    EXPECT_EQ(RTrim("  a "), "  a");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(UCase("ab" + iAcute + "\xC3\xBF"), "AB\xC3\x8D\xC5\xB8"); // í -> Í, ÿ -> Ÿ
    EXPECT_EQ(LCase("AB\xC3\x8D\xC3\x9F"), "ab" + iAcute + "\xC3\x9F");  // ß stays
    // One, two and three bytes: six bytes in all, but three characters.
    EXPECT_EQ(Len("L" + iAcute + euro), 3);
}

TEST(Strings, PositionsCountCharacters) {
    const std::string s = "<LateB" + iAcute + "nding>";
    // The accented letter is character 7 and takes two bytes, so a search counting bytes would
    // answer 9 here.
    EXPECT_EQ(InStr(s, "nding"), 8);
    EXPECT_EQ(InStr(1, s, "LATE", CompareMode::Text), 2);
    EXPECT_EQ(InStr(1, s, "LATE", CompareMode::Binary), 0);
    EXPECT_EQ(InStr(3, "abcabc", "b"), 5);
    EXPECT_EQ(InStr(7, "abcabc", "b"), 0);
    // An empty search text is found at the start position itself.
    EXPECT_EQ(InStr(2, "abc", ""), 2);
    EXPECT_EQ(InStrRev("abcabc", "bc"), 5);
    // The start limits where a match may end: the one at 5 would reach character 6, so the one at
    // 2 is found.
    EXPECT_EQ(InStrRev("abcabc", "bc", 5), 2);
    EXPECT_EQ(Mid(s, 7, 1), iAcute);
    EXPECT_EQ(Mid(s, 8), "nding>");
    EXPECT_EQ(Mid("abc", 5), "");
    EXPECT_EQ(Left(s, 7), "<LateB" + iAcute);
    EXPECT_EQ(Right(s, 7), iAcute + "nding>");
    EXPECT_EQ(Right("ab", 5), "ab");
    EXPECT_COM_ERROR(Mid("abc", 0), err::InvalidProcedureCall);
    EXPECT_COM_ERROR(Left("abc", -1), err::InvalidProcedureCall);
    EXPECT_COM_ERROR(InStr(0, "abc", "a"), err::InvalidProcedureCall);
}

TEST(Strings, ReplaceAndSplit) {
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
    // The last two numbers are start and count: one replacement is made and the second dash stays.
    EXPECT_EQ(Replace("a-b-c", "-", "", 1, 1), "ab-c");
    EXPECT_EQ(Replace("aXbxc", "x", "_", 1, -1, CompareMode::Text), "a_b_c");
    EXPECT_EQ(Replace("abcabc", "a", "z", 3), "czbc"); // the result starts at `start`
    EXPECT_EQ(Replace("abc", "", "z"), "abc");
    const struct {
        const char* text;
        const char* delimiter;
        long limit;
        std::vector<std::string> expected;
    } cases[] = {
        {"a;b;;c", ";", -1, {"a", "b", "", "c"}},
        {"", ";", -1, {}},
        {"abc", "", -1, {"abc"}},
        {"a;b;c", ";", 2, {"a", "b;c"}},
        {"a AND b and c", "and", -1, {"a AND b ", " c"}},
        {"1 2", " ", -1, {"1", "2"}},
        {";", ";", -1, {"", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Split(c.text, c.delimiter, c.limit), c.expected) << c.text;
    EXPECT_EQ(Split("a AND b and c", "and", -1, CompareMode::Text), (std::vector<std::string>{"a ", " b ", " c"}));
    EXPECT_EQ(Join({"a", "b"}, ", "), "a, b");
}

TEST(Strings, CompareWithoutCase) {
    EXPECT_TRUE(equalsNoCase("ParameterList", "PARAMETERLIST"));
    EXPECT_TRUE(equalsNoCase("\xC3\x8D", iAcute));
    EXPECT_FALSE(equalsNoCase("abc", "abd"));
    EXPECT_FALSE(equalsNoCase("abc", "ab"));
    // The results are exactly -1, 0 or 1; a text that is a prefix of the other sorts first.
    EXPECT_EQ(compareNoCase("abc", "ABD"), -1);
    EXPECT_EQ(compareNoCase("B", "a"), 1);
    EXPECT_EQ(compareNoCase("ab", "AB"), 0);
    EXPECT_EQ(compareNoCase("ab", "abc"), -1);
    // By character code "a" (0x61) follows "B" (0x42); without case it precedes it.
    EXPECT_EQ(StrComp("a", "B", CompareMode::Binary), 1);
    EXPECT_EQ(StrComp("a", "B", CompareMode::Text), -1);
}

TEST(Strings, AnsiRoundTripsEveryByte) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    // Bytes such as 0x81, which Windows-1252 leaves without a character, must survive the round
    // trip too.
    EXPECT_EQ(utf8ToAnsi(ansiToUtf8(all)), all);
    EXPECT_EQ(ansiToUtf8("\x80"), euro);
    EXPECT_EQ(ansiToUtf8("\xED"), iAcute);
    EXPECT_EQ(ansiToUtf8("\x9F"), "\xC5\xB8"); // Ÿ
    EXPECT_EQ(utf8ToAnsi("<LateB" + iAcute + "nding> " + euro), "<LateB\xEDnding> \x80");
    EXPECT_EQ(utf8ToAnsi("\xC4\x80"), "?"); // Ā has no ANSI byte
    // Four UTF-8 bytes form one character and so give a single question mark.
    EXPECT_EQ(utf8ToAnsi("\xF0\x9F\x98\x80"), "?");
}

TEST(Strings, Utf16RoundTrips) {
    const std::string text = "A" + euro + iAcute + "\xF0\x9F\x98\x80"; // A € í U+1F600
    const std::vector<uint8_t> bytes = utf8ToUtf16le(text);
    // U+1F600 lies above 0xFFFF and needs a surrogate pair: 0xF600 remains after subtracting
    // 0x10000, giving 0xD83D and 0xDE00, each stored low byte first.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x41, 0, 0xAC, 0x20, 0xED, 0, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(utf16leToUtf8(bytes), text);
    const std::vector<uint8_t> unpaired{0x00, 0xD8, 0x41, 0x00, 0x42}; // lone high surrogate, odd tail byte
    // The lone surrogate becomes U+FFFD and the odd byte is dropped. The literal is split because
    // "A" is a hex digit and would otherwise extend the escape before it.
    EXPECT_EQ(utf16leToUtf8(unpaired), "\xEF\xBF\xBD" "A");
    EXPECT_TRUE(utf16leToUtf8({}).empty());
}

TEST(Strings, CharactersAndPadding) {
    EXPECT_EQ(ChrW(0xED), iAcute);
    EXPECT_EQ(AscW(euro), 0x20AC);
    EXPECT_EQ(String(3, U'x'), "xxx");
    EXPECT_EQ(Space(2), "  ");
    EXPECT_COM_ERROR(AscW(""), err::InvalidProcedureCall);
}

} // namespace

#include "com/TextEncodings.h"

namespace {

TEST(Strings, Latin1HoldsOnlyTheFirst256Characters) {
    std::string every;
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    EXPECT_TRUE(isValidUtf8(latin1ToUtf8(every)));
    EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(every)), every);
    EXPECT_EQ(latin1ToUtf8("\xE4"), "\xC3\xA4");
    EXPECT_EQ(utf8ToLatin1("a\xE2\x82\xAC"), std::nullopt) << "the euro sign";
    EXPECT_TRUE(isValidUtf8("\xC3\xA4\xEF\xBF\xBD\xF0\x9F\x98\x80 plain"));
    // In order: a lead byte alone, a cut-off pair, an overlong slash, an encoded surrogate, a byte
    // UTF-8 never uses, and a value above U+10FFFF.
    for (const char* bad : {"\xE4", "\xC3", "\xC0\xAF", "\xED\xA0\x80", "a\xFF", "\xF4\x90\x80\x80"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(isValidUtf8(bad));
        EXPECT_EQ(utf8ToLatin1(bad), std::nullopt);
    }
}

} // namespace
