// The naming rule of the editor files, the old names and the search's pick, without the control.
#include "DataSetPorter/EditorFiles.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

namespace DataSetPorter {
namespace {

const EditorFileIdentity kCmd{17, 12, 1, 1031, "cmd"};

// The text in UTF-16, little- or big-endian, with or without its byte order mark.
std::string utf16(std::string_view utf8, bool bigEndian, bool mark) {
    const std::vector<uint8_t> units = com::utf8ToUtf16le(utf8);
    std::string bytes = !mark ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const char low = static_cast<char>(units[i]);
        const char high = static_cast<char>(units[i + 1]);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

TEST(EditorFilesTest, NamesFollowTheFieldsAndOldNamesGainVersionOne) {
    EXPECT_EQ(EditorFiles::Name({17, 12, 2, 1031, "dgn"}), "17_12_2_1031_dgn.xml");
    EXPECT_EQ(EditorFiles::Name({-1, 0, 0, 9, "App"}), "-1_0_0_9_App.xml");
    const struct {
        const char* path;
        const char* converted;
        bool old;
    } kCases[] = {
        {"C:\\Project\\17_12_1031_cmd.xml", "C:\\Project\\17_12_1_1031_cmd.xml", true},
        {"17_12_1031_cmd.xml", "17_12_1_1031_cmd.xml", true},
        {"/tmp/my_folder/17_12_1031_cmd.xml", "/tmp/my_folder/17_12_1_1031_cmd.xml", true},
        {"C:\\Project\\17_12_1_1031_cmd.xml", "C:\\Project\\17_12_1_1031_cmd.xml", false},
        {"C:\\a_b_c_d\\Template_cmd.xml", "C:\\a_b_c_d\\Template_cmd.xml", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(EditorFiles::IsOldName(c.path), c.old);
        EXPECT_EQ(EditorFiles::ConvertOldFileName(c.path), c.converted);
    }
    EXPECT_EQ(EditorFiles::OldFilePath("C:\\P\\17_12_1031_cmd.xml"), "C:\\P\\17_12_1031_cmd.old");
    EXPECT_EQ(EditorFiles::OldFilePath("C:\\P\\17_12_1031_cmd.XML"), std::nullopt);
}

TEST(EditorFilesTest, TheSearchPicksTheVersionedFileInEitherListingOrder) {
    const std::string current = "17_12_1_1031_cmd.xml";
    const std::string old = "17_12_1031_cmd.xml";
    const std::string other = "17_12_2_1031_cmd.xml";
    const struct {
        std::vector<std::string> names;
        bool legacyName;
        std::optional<std::string> pick;
    } kCases[] = {
        {{current, old}, false, current},
        {{old, current}, false, current},
        {{other, old, current}, false, current},
        {{old, current}, true, old},          // the host gave no version
        {{current}, true, std::nullopt},      // step 3 still finds it
        {{other}, false, std::nullopt},
        {{"17_12_x_1031_cmd.xml", old}, false, std::nullopt}, // a version that is no number ends the listing
        {{"17_12_1_1031_CMD.XML", "7_12_1_1031_cmd.xml", "17_12_1_9_cmd.xml"}, false, "17_12_1_1031_CMD.XML"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::PrintToString(c.names) + (c.legacyName ? " without version" : ""));
        EXPECT_EQ(EditorFiles::Pick(c.names, kCmd, c.legacyName), c.pick);
    }
}

TEST(EditorFilesTest, FilesAreReadAndWrittenAsTheirDeclarationSays) {
    const std::string umlaut = "\xC3\xA4";     // as the editors hold it
    const std::string euro = "\xE2\x82\xAC";   // beyond ISO-8859-1
    const std::string latin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const std::string utf8Declaration = "<?xml version='1.0' encoding='UTF-8'?>";

    // Marked as written as declared: no reader takes its bytes for UTF-8 when they happen to be.
    EXPECT_EQ(EditorFiles::EncodeFileText(latin1Declaration + "<T a=\"" + umlaut + "\"/>"),
              latin1Declaration + "\r\n<?bytes as-declared?><T a=\"\xE4\"/>");
    EXPECT_EQ(EditorFiles::EncodeFileText(latin1Declaration + "<T a=\"" + euro + "\"/>"), std::nullopt);
    EXPECT_EQ(EditorFiles::EncodeFileText(utf8Declaration + "<T a=\"" + euro + "\"/>"),
              utf8Declaration + "<T a=\"" + euro + "\"/>");

    EXPECT_EQ(EditorFiles::DecodeFileText(latin1Declaration + "<T a=\"\xE4\"/>"),
              latin1Declaration + "<T a=\"" + umlaut + "\"/>");
    EXPECT_EQ(EditorFiles::DecodeFileText(utf8Declaration + "<T a=\"" + euro + "\"/>"),
              utf8Declaration + "<T a=\"" + euro + "\"/>");
    // Older files declared UTF-8 but held one byte a character: that byte alone is read so, the
    // UTF-8 beside it stays what it is.
    EXPECT_EQ(EditorFiles::DecodeFileText(utf8Declaration + "<T a=\"\xE4\"/>"),
              utf8Declaration + "<T a=\"" + umlaut + "\"/>");
    EXPECT_EQ(EditorFiles::DecodeFileText(utf8Declaration + "<T a=\"Ger\xC3\xA4tefehler m\xC2\xB3\" b=\"\xE4\"/>"),
              utf8Declaration + "<T a=\"Ger\xC3\xA4tefehler m\xC2\xB3\" b=\"" + umlaut + "\"/>");
}

// Bytes that are no 8-bit text are the parser's to read, in the encoding their byte order mark or
// declaration names; what does not read gives the parser's cause, never a false one.
TEST(EditorFilesTest, FilesOfOtherEncodingsAreReadAsTheParserDetectsThem) {
    const std::string text = "<T a=\"\xC3\xA4\xE2\x82\xAC\"/>";
    const std::string utf16Declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
    const struct {
        const char* what;
        std::string bytes;
        const char* read;
    } cases[] = {
        {"UTF-16 little-endian with its mark", utf16(text, false, true), "<T a=\"\xC3\xA4\xE2\x82\xAC\"/>"},
        {"UTF-16 big-endian with its mark", utf16(text, true, true), "<T a=\"\xC3\xA4\xE2\x82\xAC\"/>"},
        {"UTF-16 without a mark, declared", utf16(utf16Declaration + text, false, false),
         "<T a=\"\xC3\xA4\xE2\x82\xAC\"/>"},
        {"windows-1252, declared", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><T a=\"\xE4\x80\"/>",
         "<T a=\"\xC3\xA4\xE2\x82\xAC\"/>"},
        {"UTF-16 cut in its element", utf16(text, false, true).substr(0, 12), "Line 1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string read;
        const auto failure = com::trap([&] { read = EditorFiles::DecodeFileText(c.bytes); });
        if (std::string_view(c.read).starts_with("Line")) {
            ASSERT_TRUE(failure);
            EXPECT_TRUE(failure->description().starts_with(c.read)) << failure->description();
            EXPECT_EQ(failure->description().find("Start tag expected"), std::string::npos) << failure->description();
            continue;
        }
        ASSERT_FALSE(failure) << failure->description();
        EXPECT_NE(read.find(c.read), std::string::npos) << read;
        EXPECT_EQ(read.find("encoding"), std::string::npos) << "the text is no longer bytes: " << read;
    }
}

TEST(EditorFilesTest, TheSameFileIsTheSameWhateverItsCaseOrSeparators) {
    const auto folder = testenv::folder().path().string();
    EXPECT_TRUE(EditorFiles::SameFile(folder + "\\17_12_1_1031_cmd.xml", folder + "/17_12_1_1031_CMD.xml"));
    // A name contained in the current file's path is another file.
    EXPECT_FALSE(EditorFiles::SameFile(folder + "\\17_12_1_1031_cmd.xml", folder + "\\7_12_1_1031_cmd.xml"));
    EXPECT_FALSE(EditorFiles::SameFile("", folder + "\\7_12_1_1031_cmd.xml"));
}

} // namespace
} // namespace DataSetPorter
