#pragma once
// The naming rule of the editors' definition files and what the file bar does with names and
// bytes, kept apart from the control so each rule is testable on its own:
//   <manufacturer>_<device type>_<major version>_<language>_<kind>.xml
// and the old four-part name without the version, which counts as major version 1. Paths are
// texts as the system composes them; "\" (and, on this platform, "/") separates folders.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DataSetPorter {

struct EditorFileIdentity {
    int16_t manufacturerId = 0;
    int16_t deviceTypeCode = 0;
    int16_t majorVersion = 0;
    int16_t languageCode = 0;
    std::string editSuffix;
};

class EditorFiles {
public:
    // "17_12_2_1031_dgn.xml": each number in decimal, the suffix as the host set it.
    static std::string Name(const EditorFileIdentity& identity);
    // The part of a path after its last separator.
    static std::string_view FileNamePart(std::string_view path);
    // A file name that splits into exactly four parts at "_".
    static bool IsOldName(std::string_view path);
    // A path whose file name is an old name, with "1" inserted as its third part; any other path
    // unchanged.
    static std::string ConvertOldFileName(std::string_view path);
    // Whether two paths name the same file, without regard to case or to the way they are written.
    static bool SameFile(std::string_view a, std::string_view b);
    // The path of a file whose every ".xml" (case-sensitive) became ".old"; nothing without one.
    static std::optional<std::string> OldFilePath(std::string_view path);

    // Whether a field of the bar, a 16-bit number, holds the value.
    static bool FieldHolds(long long value);
    // The manufacturer and device type that a file name of four or five parts gives, as
    // "<manufacturer> / <device type>", when a field of the bar cannot hold one of them; nothing
    // when they fit or the name gives no numbers there.
    static std::optional<std::string> IdentityBeyondFields(std::string_view path);

    // The search's pick among a folder's file names, in their listed order: the candidates start
    // with "<manufacturer>_<device type>_" and end with "_<language>_<kind>.xml" (without regard
    // to case); a five-part candidate of the major version is picked, replacing an earlier pick,
    // unless the host gave no version (legacyName); a candidate of any other form only while
    // nothing is picked. A five-part candidate whose version is no number ends the listing
    // without a pick.
    static std::optional<std::string> Pick(const std::vector<std::string>& names, const EditorFileIdentity& identity,
                                           bool legacyName);

    // A stored file's bytes as text (UTF-8), by the encoding its declaration names: ISO-8859-1
    // byte by byte; UTF-8 (or none named) as it is, but for a byte that is no UTF-8, as older
    // editors wrote such files one byte a character: that byte alone is read as ISO-8859-1. Bytes
    // of any other encoding (UTF-16 with or without a byte order mark, an encoding another
    // declaration names) are read by the XML parser, which raises the parser's cause, line and
    // fault, when they do not give a document.
    static std::string DecodeFileText(std::string_view bytes);
    // The line of the first byte that is no UTF-8 in a file that declares UTF-8 or no encoding,
    // which DecodeFileText then reads as one character of ISO-8859-1; nothing for any other file.
    static std::optional<long> LineReadAsLatin1(std::string_view bytes);
    // The bytes that hold the text as its declaration names: ISO-8859-1 when it names ISO-8859-1
    // (marked as such, xml::markedAsDeclared), else UTF-8. Nothing when a character does not fit
    // ISO-8859-1.
    static std::optional<std::string> EncodeFileText(std::string_view text);
    // The encoding the text's XML declaration names; empty without one.
    static std::string DeclaredEncoding(std::string_view text);
};

} // namespace DataSetPorter
