// The line reader and tokenizer: normalised lines without comments, blocks joined until their
// braces balance (and no further than the file), and the pieces picked out of texts.
#include "DescriptionReader/CSVD_Scanner.h"

#include "com/Error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace DescriptionReader {
namespace {

// Every line NextLine hands out, until the end.
std::vector<std::string> linesOf(std::string_view bytes) {
    CSVD_Scanner scanner;
    scanner.OpenBytes(bytes);
    std::vector<std::string> lines;
    // The end shows only after the read that finds no further line, so it is tested between
    // reading and storing. The empty string of that last read is therefore not added.
    for (std::string line = scanner.NextLine(); !scanner.EndOfFile(); line = scanner.NextLine())
        lines.push_back(line);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(CSVD_ScannerTest, LinesAreNormalisedAndCommentsAndBlanksDropped) {
    // A line comment cuts only the rest of its line, but each line touched by a block comment is
    // dropped whole, including text before its opening and after its closing. A lone carriage
    // return ends a line too. Leading blanks go, an inner tab becomes a space and trailing spaces
    // stay. The last row holds Windows-1252 bytes: 0xE9 and 0x9C come out as the UTF-8 forms of
    // their capital letters.
    const struct {
        const char* bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"// only a comment\r\n\t \r\n/* a\nb */\n", {}},
        {"a\nb", {"A", "B"}},
        {"a\r\nb\rc\n\nd\n", {"A", "B", "C", "D"}},
        {"\t vendor \t= x  \n", {"VENDOR  = X  "}},
        {"keep // cut \"quoted // too\"\n", {"KEEP "}},
        {"before /* gone */ after\nnext\n", {"NEXT"}},
        {"x /* opens\ninside\nstill */ closes\ny\n", {"Y"}},
        {"// /* no comment opens\nz\n", {"Z"}},
        {"caf\xE9 \x9C\n", {"CAF\xC3\x89 \xC5\x92"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(linesOf(c.bytes), c.lines);
    }
}

TEST(CSVD_ScannerTest, TheEndIsSetByTheReadAfterTheLastLineAndStays) {
    CSVD_Scanner scanner;
    // Closing reports whether something was open: false before the first open, true once
    // afterwards, then false again.
    EXPECT_FALSE(scanner.CloseFile());
    scanner.OpenBytes("only\n");
    EXPECT_EQ(scanner.NextLine(), "ONLY");
    EXPECT_FALSE(scanner.EndOfFile());
    EXPECT_EQ(scanner.NextLine(), "");
    EXPECT_TRUE(scanner.EndOfFile());
    EXPECT_EQ(scanner.NextLine(), "");
    EXPECT_TRUE(scanner.EndOfFile());
    EXPECT_TRUE(scanner.CloseFile());
    EXPECT_FALSE(scanner.CloseFile());
}

TEST(CSVD_ScannerTest, ALineOverTheLimitFailsAndTheNextLineFollows) {
    CSVD_Scanner scanner;
    // 32767 characters is the longest line accepted. The failing line is still consumed, so a
    // caller that catches the error can go on with the line after it.
    scanner.OpenBytes(std::string(32767, 'a') + "\n" + std::string(32768, 'b') + "\nc\n");
    EXPECT_EQ(scanner.NextLine().size(), 32767u);
    try {
        scanner.NextLine();
        ADD_FAILURE() << "no failure";
    } catch (const com::Error& e) {
        EXPECT_EQ(e.number(), com::err::Overflow);
    }
    EXPECT_EQ(scanner.NextLine(), "C");
}

// The block read from a description whose first line starts it.
std::string blockOf(std::string_view bytes, std::string* after = nullptr) {
    CSVD_Scanner scanner;
    scanner.OpenBytes(bytes);
    // The first line is read here and handed over; ReadBlock pulls the others from the same
    // scanner. The next read then shows where the block stopped.
    std::string block = scanner.ReadBlock(scanner.NextLine());
    if (after)
        *after = scanner.NextLine();
    return block;
}

TEST(CSVD_ScannerTest, ABlockRunsUntilItsBracesBalanceAndNeverPastTheEnd) {
    std::string after;
    // Lines are joined without a separator, and the second line has already lost its leading
    // spaces, so "A" and "{" touch in the result.
    EXPECT_EQ(blockOf("OBJECT A\n  { TYPE = X; }\nnext", &after), "OBJECT A{ TYPE = X; }");
    EXPECT_EQ(after, "NEXT");
    // Braces count from the first line that holds a "{".
    EXPECT_EQ(blockOf("RECORD R}\n{ A {\n}\n}\nnext", &after), "RECORD R}{ A {}}");
    EXPECT_EQ(after, "NEXT");
    // The balance is taken at the end of a line, not at each brace. This line has two of each
    // kind, so the block ends here although its last brace opens.
    EXPECT_EQ(blockOf("OBJECT A { } } {\nnext", &after), "OBJECT A { } } {");
    EXPECT_EQ(after, "NEXT");
    // The file ends before the block opens or closes: nothing is waited for.
    EXPECT_EQ(blockOf("OBJECT A\nTYPE = X;\n"), "");
    EXPECT_EQ(blockOf("OBJECT A {\n{ }\n"), "");
    // A block longer than a line may be fails, and so does an overlong line in it.
    EXPECT_EQ(blockOf("OBJECT A {\n" + std::string(32767, 'x') + "\n}\n"), "");
    EXPECT_EQ(blockOf("OBJECT A {\n" + std::string(32768, 'x') + "\n}\n"), "");
    // The opening line's 10 characters, the 32750 and the closing brace make 32761, which still
    // fits in 32767. With 32767 in the middle the sum would be 32778, so that block came back
    // empty.
    EXPECT_EQ(blockOf("OBJECT A {\n" + std::string(32750, 'x') + "\n}\n").size(), 32761u);
}

TEST(CSVD_ScannerTest, NamesStandBetweenTheirKeywordAndTheFirstBrace) {
    EXPECT_EQ(CSVD_Scanner::ObjectName("OBJECT TEMP_1 { TYPE = FLOAT; }"), "TEMP_1");
    EXPECT_EQ(CSVD_Scanner::ObjectName("OBJECT{ TYPE = FLOAT; }"), "");
    EXPECT_EQ(CSVD_Scanner::ObjectName("OBJECT A"), "");
    // One character after OBJECT is passed over, whatever it is. It is counted as a character and
    // not as a byte, so both bytes of the accented letter go and NAME is left whole.
    EXPECT_EQ(CSVD_Scanner::ObjectName("OBJECT\xC3\x89NAME {"), "NAME");
    EXPECT_EQ(CSVD_Scanner::RecordName("RECORD R1{FIELDS = {A,0,0,HL};}"), "R1");
    EXPECT_EQ(CSVD_Scanner::RecordName("XY RECORD  R2  {"), "R2");
    EXPECT_EQ(CSVD_Scanner::SequenceName("SEQUENCE S1{ TYPE = READ; }"), "S1");
    // After SEQUENCE no character is passed over, so the S that follows is kept as the name.
    EXPECT_EQ(CSVD_Scanner::SequenceName("SEQUENCES{"), "S");
}

TEST(CSVD_ScannerTest, KeyValuesFollowTheFirstOccurrenceOfTheKey) {
    // A value runs from the next "=" after the key to a ";", and is empty when the key or the ";"
    // is missing. The key is matched inside longer words: TYPE is found in MYTYPE, and the next
    // "=" is then the one of LABEL. Empty quotes directly before the ";" give an empty value, but
    // with a space between them the quotes are kept.
    const struct {
        const char* key;
        const char* block;
        const char* value;
    } cases[] = {
        {"TYPE", "OBJECT A { TYPE = UINT[8]; FORMAT = DEC; }", "UINT[8]"},
        {"FORMAT", "OBJECT A { TYPE = UINT[8]; FORMAT = DEC; }", "DEC"},
        {"LABEL", "OBJECT A { TYPE = X; }", ""},
        {"TYPE", "OBJECT MYTYPE { LABEL = \"L\"; TYPE = FLOAT; }", "\"L\""},
        {"LABEL", "OBJECT A { LABEL=\"\"; }", ""},
        {"LABEL", "OBJECT A { LABEL=\"\" ; }", "\"\""},
        {"LABEL", "OBJECT A { LABEL = \"X Y\"; }", "\"X Y\""},
        {"LABEL", "OBJECT A { LABEL = X }", ""},
        {"LABEL", "OBJECT A { B; LABEL }", "OBJECT A { B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " in " + c.block);
        EXPECT_EQ(CSVD_Scanner::KeyValue(c.key, c.block), c.value);
    }
}

TEST(CSVD_ScannerTest, BracedGroupsAreTakenOneAtATime) {
    std::string_view list = "{A,0,8,HL}, {B,1,8,HL}";
    EXPECT_EQ(CSVD_Scanner::TakeBracedGroup(list), "A,0,8,HL");
    EXPECT_EQ(list, " {B,1,8,HL}");
    EXPECT_EQ(CSVD_Scanner::TakeBracedGroup(list), "B,1,8,HL");
    EXPECT_EQ(list, "");
    // An incomplete group gives an empty result and leaves the view where it was, so a caller
    // looping over groups must stop on the empty result or it would not advance. A closing brace
    // ahead of the opening one counts as incomplete too.
    for (std::string_view incomplete : {"A,0", "{A,0", "A,0}", "} {A}"}) {
        std::string_view rest = incomplete;
        EXPECT_EQ(CSVD_Scanner::TakeBracedGroup(rest), "") << incomplete;
        EXPECT_EQ(rest, incomplete);
    }
}

TEST(CSVD_ScannerTest, SequencesListTheirRecordsAndReadUnlessTypeComesFirst) {
    const auto names = CSVD_Scanner::RecordList("{ TYPE = WRITE; RECORDS = R1 , R2,R3 ; }");
    ASSERT_EQ(names->Count(), 3);
    EXPECT_EQ(names->Item(1), "R1");
    EXPECT_EQ(names->Item(3), "R3");
    // The list needs its closing ";": without it no record is listed, not even R1. TYPE has the
    // same need, so the unterminated WRITE further down reads as sequenceRead.
    EXPECT_EQ(CSVD_Scanner::RecordList("{ RECORDS = R1 }")->Count(), 0);
    EXPECT_EQ(CSVD_Scanner::AccessTypeOf("{ TYPE = WRITE; RECORDS = R1; }"), sequenceWrite);
    EXPECT_EQ(CSVD_Scanner::AccessTypeOf("{ RECORDS = R1; TYPE = WRITE; }"), sequenceRead);
    EXPECT_EQ(CSVD_Scanner::AccessTypeOf("{ TYPE = READ; }"), sequenceRead);
    EXPECT_EQ(CSVD_Scanner::AccessTypeOf("{ TYPE = WRITE }"), sequenceRead);
}

TEST(CSVD_ScannerTest, NumbersAreDecimalOrHexadecimalAndOtherwiseZero) {
    // Hexadecimal text fills the 16 bits as a pattern, so 0XFFFF is -1 and 0X8000 is -32768, while
    // 0X10000 needs a 17th bit and gives 0. Decimal text beyond the range gives 0 instead of
    // wrapping, as 40000 shows. Halves go to the even neighbour: 2.5 to 2, but 3.5 to 4.
    const std::pair<const char*, int16_t> cases[] = {
        {"26", 26},     {" 26 ", 26}, {"0X1A", 26}, {"0XFFFF", -1}, {"0X8000", -32768},
        {"40000", 0},   {"ABC", 0},   {"2.5", 2},   {"3.5", 4},     {"-7", -7},
        {"0X10000", 0}, {"0XG", 0},   {"", 0},      {"1 2", 0},     {"0x1a", 26},
    };
    for (const auto& [text, number] : cases)
        EXPECT_EQ(CSVD_Scanner::ToNumber(text), number) << text;
}

TEST(CSVD_ScannerTest, SizesAndDataTypesFollowTheTypeText) {
    using namespace PandevCommand;
    // The number in brackets counts bits, and a part of a byte takes a whole one: UINT[4] needs 1
    // byte and UINT[12] needs 2. PCA counts characters of six bits instead: PCA[8] is 48 bits, or
    // 6 bytes, while PCA[6] is 36 bits and gives 4. The format matters for UINT[1], which is
    // binary as DEC but a byte as HEX.
    const struct {
        const char* type;
        const char* format;
        int16_t size;
        Fdt_dataType dataType;
    } cases[] = {
        {"UINT[8]", "", 1, fdt_unsigned},   {"UINT[16]", "", 2, fdt_unsigned},    {"UINT[4]", "", 1, fdt_unsigned},
        {"UINT[1]", "DEC", 1, fdt_binary},  {"UINT[1]", "HEX", 1, fdt_byte},      {"INT[16]", "", 2, fdt_unsigned},
        {"INT[1]", "", 1, fdt_byte},        {"FLOAT", "", 4, fdt_float},          {"PCA[8]", "", 6, fdt_packedAscii},
        {"PCA[6]", "", 4, fdt_packedAscii}, {"HARTDATE", "", 3, fdt_date},        {"BOOLEAN", "", 1, fdt_binary},
        {"STRING[32]", "", 4, fdt_ascii},   {"OCTETS[24]", "", 3, fdt_hexString}, {"ENUM", "", 1, fdt_unsigned},
        {"UINT[12]", "", 2, fdt_unsigned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(CSVD_Scanner::SizeOf(c.type), c.size);
        EXPECT_EQ(CSVD_Scanner::DataTypeOf(c.format, c.type), c.dataType);
    }
    // Unlike ToNumber, which turns faulty text into 0, both functions throw. Hexadecimal is
    // refused here, and so is 99999, although its roughly 12500 bytes would fit an int16_t.
    for (const char* faulty : {"UINT[X]", "UINT]8[", "STRING[0X20]", "UINT[99999]"}) {
        EXPECT_THROW(CSVD_Scanner::SizeOf(faulty), com::Error) << faulty;
        EXPECT_THROW(CSVD_Scanner::DataTypeOf("", faulty), com::Error) << faulty;
    }
}

} // namespace
} // namespace DescriptionReader
