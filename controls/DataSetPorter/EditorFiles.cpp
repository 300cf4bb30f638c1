/*
 * Builds, splits, compares and searches underscore-separated names of definition files, and turns
 * a file's bytes into UTF-8 text and back. The functions keep no state between calls, so they can
 * be used in any order. Where a name is taken apart, the number of its parts decides between the
 * four-part and the five-part form. Reading and writing both follow the encoding named in the XML
 * declaration: DecodeFileText and LineReadAsLatin1 inspect raw bytes, EncodeFileText the decoded
 * text, and all three rely on DeclaredEncoding.
 */
#include "DataSetPorter/EditorFiles.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"
#include "os/Paths.h"
#include "xml/PlainText.h"

#include <charconv>
#include <filesystem>
#include <limits>

namespace DataSetPorter {

namespace {

constexpr const char* kEditorFilesSource = "EditorFiles";
constexpr std::string_view kSeparators = "\\/";
constexpr std::size_t kNameParts = 5;
constexpr std::size_t kOldNameParts = 4;

bool startsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && com::equalsNoCase(text.substr(0, start.size()), start);
}

bool endsWithNoCase(std::string_view text, std::string_view end) {
    // The lengths are compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the end.
    return text.size() >= end.size() && com::equalsNoCase(text.substr(text.size() - end.size()), end);
}

bool isLatin1Name(std::string_view encoding) {
    for (const char* name : {"ISO-8859-1", "ISO8859-1", "ISO_8859-1", "latin1", "latin-1"})
        if (com::equalsNoCase(encoding, name))
            return true;
    return false;
}

bool isUtf8Name(std::string_view encoding) {
    return com::equalsNoCase(encoding, "UTF-8") || com::equalsNoCase(encoding, "UTF8");
}

bool announcesNoWideEncoding(std::string_view bytes) { return !xml::announcesWideEncoding(bytes); }

// The version part of a five-part name as a number; nothing when it is none.
std::optional<int16_t> versionOf(const std::string& part) {
    int16_t version = 0;
    // An error raised by the conversion becomes an empty result here, which in turn makes Pick
    // give up its search.
    if (com::trap([&] { version = com::CInt(com::Variant(part)); }))
        return std::nullopt;
    return version;
}

} // namespace

std::string EditorFiles::Name(const EditorFileIdentity& identity) {
    return std::to_string(identity.manufacturerId) + "_" + std::to_string(identity.deviceTypeCode) + "_" +
           std::to_string(identity.majorVersion) + "_" + std::to_string(identity.languageCode) + "_" +
           identity.editSuffix + ".xml";
}

std::string_view EditorFiles::FileNamePart(std::string_view path) {
    const auto separator = path.find_last_of(kSeparators);
    // A path that ends in a separator gives an empty name. The view points into the caller's text
    // and must not outlive it.
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

bool EditorFiles::IsOldName(std::string_view path) {
    // "17_12_1031_dgn.xml" has four parts; a further "_" inside the suffix would make it five and
    // no longer an old name.
    return com::Split(FileNamePart(path), "_").size() == kOldNameParts;
}

std::string EditorFiles::ConvertOldFileName(std::string_view path) {
    if (!IsOldName(path))
        return std::string(path);
    const std::string_view name = FileNamePart(path);
    // Cutting off only the name keeps the closing separator, so the new name can be appended
    // directly: "D:\x\17_12_1031_dgn.xml" becomes "D:\x\17_12_1_1031_dgn.xml".
    const std::string_view folder = path.substr(0, path.size() - name.size());
    const auto parts = com::Split(name, "_");
    return std::string(folder) + parts[0] + "_" + parts[1] + "_1_" + parts[2] + "_" + parts[3];
}

bool EditorFiles::SameFile(std::string_view a, std::string_view b) {
    // An empty path stands for no file, so even two empty paths do not match.
    if (a.empty() || b.empty())
        return false;
    const auto normal = [](std::string_view path) {
        // The comparison works on the text of the paths: the files need not exist, a relative path
        // counts from the current directory, and a link differs from its target.
        return std::filesystem::absolute(os::nativePath(path)).lexically_normal().string();
    };
    return com::equalsNoCase(normal(a), normal(b));
}

std::optional<std::string> EditorFiles::OldFilePath(std::string_view path) {
    if (path.find(".xml") == std::string_view::npos)
        return std::nullopt;
    return com::Replace(path, ".xml", ".old");
}

bool EditorFiles::FieldHolds(long long value) {
    // The parameter is wider than the field so that a value can be tested before it is narrowed.
    return value >= std::numeric_limits<int16_t>::min() && value <= std::numeric_limits<int16_t>::max();
}

std::optional<std::string> EditorFiles::IdentityBeyondFields(std::string_view path) {
    const auto parts = com::Split(FileNamePart(path), "_");
    if (parts.size() != kNameParts && parts.size() != kOldNameParts)
        return std::nullopt;
    const auto beyond = [](const std::string& part) {
        long long value = 0;
        const auto [end, failure] = std::from_chars(part.data(), part.data() + part.size(), value);
        // A number too long for any integer is beyond the field as well.
        if (failure == std::errc::result_out_of_range)
            return true;
        // Only a part that is a number to its last character counts: "40000" is beyond the field,
        // "17" fits, and "40000a" is no number and is not reported.
        return failure == std::errc() && end == part.data() + part.size() && !FieldHolds(value);
    };
    if (!beyond(parts[0]) && !beyond(parts[1]))
        return std::nullopt;
    return parts[0] + " / " + parts[1];
}

std::optional<std::string> EditorFiles::Pick(const std::vector<std::string>& names, const EditorFileIdentity& identity,
                                             bool legacyName) {
    // The closing "_" keeps device type 12 from matching a name that starts with "17_120_".
    const std::string start = std::to_string(identity.manufacturerId) + "_" + std::to_string(identity.deviceTypeCode) + "_";
    const std::string end = "_" + std::to_string(identity.languageCode) + "_" + identity.editSuffix + ".xml";
    std::optional<std::string> pick;
    for (const std::string& name : names) {
        // Start and end are tested separately and may overlap: in "17_12_1031_dgn.xml" the second
        // "_" belongs to both "17_12_" and "_1031_dgn.xml", which lets a four-part name through.
        if (!startsWithNoCase(name, start) || !endsWithNoCase(name, end))
            continue;
        const auto parts = com::Split(name, "_");
        // For version 2, a list of "17_12_1031_dgn.xml", "17_12_1_1031_dgn.xml" and
        // "17_12_2_1031_dgn.xml" first holds the four-part name, passes over version 1 and ends
        // with the third.
        if (parts.size() != kNameParts) {
            if (!pick)
                pick = name;
            continue;
        }
        const auto version = versionOf(parts[2]);
        // This also drops a pick made earlier in the list.
        if (!version)
            return std::nullopt;
        if (*version == identity.majorVersion && !legacyName)
            pick = name;
    }
    return pick;
}

std::string EditorFiles::DeclaredEncoding(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    if (!text.starts_with("<?xml"))
        return {};
    const auto close = text.find("?>");
    // Without "?>" close is npos, and the whole remaining text is searched.
    const std::string_view declaration = text.substr(0, close);
    const auto name = declaration.find("encoding");
    // Each step passes npos on, so the single test below covers a missing name, opening quote or
    // closing quote. The closing quote has to be the same character as the opening one.
    const auto quote = name == std::string_view::npos ? name : declaration.find_first_of("'\"", name);
    const auto last = quote == std::string_view::npos ? quote : declaration.find(declaration[quote], quote + 1);
    if (last == std::string_view::npos)
        return {};
    return std::string(declaration.substr(quote + 1, last - quote - 1));
}

std::string EditorFiles::DecodeFileText(std::string_view bytes) {
    const std::string declared = announcesNoWideEncoding(bytes) ? DeclaredEncoding(bytes) : std::string();
    // An empty name can also mean a wide encoding, so that test is repeated here. ISO-8859-1 is
    // decided before the UTF-8 check because its bytes may happen to form valid UTF-8.
    if (announcesNoWideEncoding(bytes) && (declared.empty() || isUtf8Name(declared) || isLatin1Name(declared))) {
        // Read as declared, marked or not: the bar has always written these one byte a character.
        // The mark goes with the bytes; the text has none.
        if (isLatin1Name(declared))
            return xml::textOfMarked(xml::markedAsDeclared(std::string(bytes)));
        // A stray byte of an older editor is read one byte a character, and only that byte: the
        // UTF-8 around it stays the text it is.
        if (!com::isValidUtf8(bytes))
            return com::utf8WithStrayLatin1(bytes);
        return std::string(bytes);
    }
    // Any other encoding is the parser's to detect and read, from the byte order mark or the
    // declaration; read byte by byte, UTF-16 would give a false cause at its first character.
    std::string parseError;
    std::string text = xml::plainTextOfBytes(bytes, parseError);
    if (!parseError.empty())
        com::raise(com::err::InvalidProcedureCall, kEditorFilesSource, parseError);
    return text;
}

std::optional<long> EditorFiles::LineReadAsLatin1(std::string_view bytes) {
    if (!announcesNoWideEncoding(bytes))
        return std::nullopt;
    const std::string declared = DeclaredEncoding(bytes);
    if (!declared.empty() && !isUtf8Name(declared))
        return std::nullopt;
    long line = 1;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = com::utf8CharacterLength(bytes, at);
        if (length == 1 && static_cast<unsigned char>(bytes[at]) >= 0x80)
            return line;
        line += bytes[at] == '\n';
        at += length;
    }
    return std::nullopt;
}

std::optional<std::string> EditorFiles::EncodeFileText(std::string_view text) {
    if (!isLatin1Name(DeclaredEncoding(text)))
        return std::string(text);
    // A character that does not fit leaves this empty, and the caller gets nothing instead of a
    // partial file.
    auto bytes = com::utf8ToLatin1(text);
    if (bytes)
        *bytes = xml::markedAsDeclared(std::move(*bytes));
    return bytes;
}

} // namespace DataSetPorter
