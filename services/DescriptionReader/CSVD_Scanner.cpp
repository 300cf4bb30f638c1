/*
 * Turns the bytes of a description into upper-case lines without comments, joins lines into blocks
 * with balanced braces, and picks names, values, lists, numbers and data types out of such text.
 * OpenFile or OpenBytes supplies the bytes, NextLine filters what ReadRawLine cuts off, and
 * ReadBlock continues from a first line the caller has already read. The readers share the read
 * offset, the end flag and the block comment flag, so each call goes on where the last one
 * stopped. The extracting functions work on the text passed to them and leave that position alone.
 */
#include "DescriptionReader/CSVD_Scanner.h"

#include "DescriptionReader/detail/Text.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <algorithm>

namespace DescriptionReader {

using detail::npos;

namespace {

constexpr const char* kCSVDScannerSource = "CSVD_Scanner";

// Upper case, tabs as spaces, no leading spaces: every later test sees text in this form.
std::string normalised(std::string_view ansiLine) {
    // Tabs become spaces before the leading spaces are cut, so an indent made of tabs goes as
    // well.
    std::string line = com::UCase(com::ansiToUtf8(ansiLine));
    std::replace(line.begin(), line.end(), '\t', ' ');
    // In a line of nothing but spaces the search gives npos. The minimum turns that into the
    // line's length, and the whole line is erased.
    line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
    return line;
}

// The caller keeps the running count in chars. It counts characters, not bytes, since a character
// may take several bytes in UTF-8. The check comes before the append, so a line that would exceed
// the limit is not added.
void appendLimited(std::string& block, std::size_t& chars, const std::string& line) {
    chars += detail::charCount(line);
    if (chars > CSVD_Scanner::kMaxChars)
        com::raise(com::err::Overflow, kCSVDScannerSource, "The block is longer than 32767 characters");
    block += line;
}

// The name runs from `distance` characters after the keyword's first character (counted from
// the text's start when the keyword is absent) to the first "{".
std::string blockName(std::string_view block, std::string_view keyword, std::size_t distance) {
    // "OBJECT FOO {" with distance 7 gives start 7 and brace 11; the four characters between are
    // trimmed to "FOO".
    const auto at = detail::findWord(block, keyword);
    const auto start =
        at == npos ? detail::advanceChars(block, 0, distance - 1) : detail::advanceChars(block, at, distance);
    const auto brace = block.find('{');
    // Without this test a brace before the start, as in "OBJECT{" with distance 7, would make the
    // length below wrap round to a huge number.
    if (brace == npos || brace < start)
        return {};
    return std::string(detail::trimSpaces(block.substr(start, brace - start)));
}

// The number between the first "[" and the first "]" of a type text; 0 without both.
int16_t bracketNumber(std::string_view typeText) {
    // "UINT[8]" has its brackets at 4 and 6, which leaves "8" and gives 8. Text between the
    // brackets that is no decimal number raises TypeMismatch in DecimalNumber.
    const auto open = typeText.find('[');
    const auto close = typeText.find(']');
    if (open == npos || close == npos)
        return 0;
    if (close < open)
        com::raise(com::err::InvalidProcedureCall, kCSVDScannerSource, "The type's \"]\" stands before its \"[\"");
    return CSVD_Scanner::DecimalNumber(typeText.substr(open + 1, close - open - 1));
}

int16_t rounded(double value) { return com::CInt(com::Variant(value)); }

} // namespace

bool CSVD_Scanner::OpenFile(std::string_view filename) {
    // The bytes go into a local string first, so a failed read returns false and leaves the
    // scanner's present text and position untouched.
    std::string bytes;
    if (com::trap([&] { bytes = os::readFile(os::nativePath(filename)); }))
        return false;
    open(std::move(bytes));
    return true;
}

bool CSVD_Scanner::OpenBytes(std::string_view bytes) {
    open(std::string(bytes));
    return true;
}

void CSVD_Scanner::open(std::string bytes) {
    m_strBytes = std::move(bytes);
    m_readOffset = 0;
    m_lineNumber = 0;
    m_bOpen = true;
}

bool CSVD_Scanner::CloseFile() {
    if (!m_bOpen)
        return false;
    m_bOpen = false;
    m_strBytes.clear();
    // clear alone keeps the memory reserved; this asks for it to be given back.
    m_strBytes.shrink_to_fit();
    return true;
}

std::string CSVD_Scanner::ReadRawLine() {
    // The end flag is set by the read that finds nothing left, not by the one that returns the
    // last line. Callers therefore still get that line with the flag down.
    if (m_readOffset >= m_strBytes.size()) {
        m_bEndOfFile = true;
        return {};
    }
    const std::string_view rest = std::string_view(m_strBytes).substr(m_readOffset);
    ++m_lineNumber;
    const auto end = std::min(rest.find_first_of("\r\n"), rest.size());
    m_readOffset += end;
    // "\r\n" counts as one line break, and so does a lone "\r" or "\n". For "A\r\nB" end is 1 and
    // the offset moves to 3, the "B". The offset moves before the length check, so after an
    // Overflow the next read starts at the following line.
    if (end < rest.size())
        m_readOffset += (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ? 2 : 1;
    // One byte is one character here.
    if (end > kMaxChars)
        com::raise(com::err::Overflow, kCSVDScannerSource, "A line is longer than 32767 characters");
    return normalised(rest.substr(0, end));
}

// Blank lines and comment lines are skipped inside the loop, so an empty result tells the caller
// that the text has ended.
std::string CSVD_Scanner::NextLine() {
    if (m_bEndOfFile)
        return {};
    for (;;) {
        std::string line = ReadRawLine();
        if (const auto cut = line.find("//"); cut != npos)
            line.resize(cut);
        // A line that opens or closes a block comment goes whole.
        if (m_bInComment) {
            if (line.find("*/") != npos)
                m_bInComment = false;
            line.clear();
        } else if (line.find("/*") != npos) {
            m_bInComment = line.find("*/") == npos;
            line.clear();
        }
        if (!detail::isBlank(line) || m_bEndOfFile)
            return line;
    }
}

std::string CSVD_Scanner::ReadBlock(std::string firstLine) {
    std::string block;
    // An error on the way, such as the Overflow of a block that is too long, gives the same "" as
    // a block that is cut short. The lines read until then stay consumed.
    if (com::trap([&] { block = joinBlock(std::move(firstLine)); }))
        return {};
    return block;
}

// A block the file ends in before its braces balance gives "": nothing more can come.
std::string CSVD_Scanner::joinBlock(std::string firstLine) {
    std::string block;
    std::size_t chars = 0;
    appendLimited(block, chars, firstLine);
    std::string latest = std::move(firstLine);
    // The opening brace may stand on a later line than the keyword. Lines are joined without a
    // separator, so "OBJECT FOO" followed by "{" becomes "OBJECT FOO{".
    while (latest.find('{') == npos) {
        if (m_bEndOfFile)
            return {};
        latest = NextLine();
        appendLimited(block, chars, latest);
    }
    // Braces count from the first line that holds a "{".
    auto opened = std::count(latest.begin(), latest.end(), '{');
    auto closed = std::count(latest.begin(), latest.end(), '}');
    // Nested groups are covered by the totals: "RECORD R {" gives 1 opened and 0 closed, "A =
    // {B};" makes it 2 and 1, and "}" ends the block at 2 and 2. The last line is taken whole,
    // with whatever follows its brace.
    while (opened > closed) {
        if (m_bEndOfFile)
            return {};
        latest = NextLine();
        opened += std::count(latest.begin(), latest.end(), '{');
        closed += std::count(latest.begin(), latest.end(), '}');
        appendLimited(block, chars, latest);
    }
    return block;
}

std::string CSVD_Scanner::ObjectName(std::string_view block) { return blockName(block, "OBJECT", 7); }

std::string CSVD_Scanner::RecordName(std::string_view block) { return blockName(block, "RECORD", 7); }

// Distance 8 stops right behind the keyword's eight letters, and trimming removes the space there.
// The 7 used for the six-letter keywords already steps over it.
std::string CSVD_Scanner::SequenceName(std::string_view block) { return blockName(block, "SEQUENCE", 8); }

std::string CSVD_Scanner::KeyValue(std::string_view key, std::string_view block) {
    const auto at = detail::findWord(block, key);
    if (at == npos)
        return {};
    // Without an "=" the value runs from the start of the block.
    const auto equals = block.find('=', at);
    const auto start = equals == npos ? 0 : equals + 1;
    // A value ends at the first ";" after its start, and without one there is no value. Quotes
    // around a text stay in the result: LABEL = "FLOW"; gives "FLOW" with its quotes.
    const auto end = block.find(';', start);
    if (end == npos)
        return {};
    const auto raw = block.substr(start, end - start);
    if (raw == "\"\"")
        return {};
    return std::string(detail::trimSpaces(raw));
}

// Returns the first group and moves the caller's view past it: "{A, 1}, {B, 2}" gives "A, 1" and
// leaves " {B, 2}". When no group is found the view stays unchanged, so a loop has to end on
// something other than an emptied list.
std::string CSVD_Scanner::TakeBracedGroup(std::string_view& list) {
    const auto open = list.find('{');
    const auto close = list.find('}');
    if (open == npos || close == npos || close < open)
        return {};
    std::string group(detail::trimSpaces(list.substr(open + 1, close - open - 1)));
    // The search starts at the closing brace, so commas inside the group do not cut it.
    const auto comma = list.find(',', close);
    list = comma == npos ? std::string_view() : list.substr(comma + 1);
    return group;
}

std::shared_ptr<RecordNameList> CSVD_Scanner::RecordList(std::string_view sequence) {
    auto names = std::make_shared<RecordNameList>();
    const auto at = detail::findWord(sequence, "RECORDS");
    const auto from = at == npos ? detail::advanceChars(sequence, 0, 6) : at + 7;
    const auto equals = sequence.find('=', from);
    const auto start = equals == npos ? 0 : equals + 1;
    const auto end = sequence.find(';', start);
    // The result is an empty list, not null, when the statement has no end. "RECORDS = R1, R2;"
    // gives "R1" and "R2", each trimmed.
    if (end == npos)
        return names;
    for (const auto& item : com::Split(sequence.substr(start, end - start), ","))
        names->Add(com::Trim(item));
    return names;
}

TSequenceType CSVD_Scanner::AccessTypeOf(std::string_view sequence) {
    const auto at = detail::findWord(sequence, "TYPE");
    const auto start = at == npos ? detail::advanceChars(sequence, 0, 3) : at + 4;
    // Only a TYPE statement that no other statement precedes counts.
    const auto end = sequence.find(';');
    // "SEQUENCE S {TYPE = WRITE;" gives sequenceWrite. In "SEQUENCE S {RECORDS = R1; TYPE =
    // WRITE;" the first ";" lies before the start, so the answer is sequenceRead, as it is for a
    // missing or different type.
    if (end == npos || end < start)
        return sequenceRead;
    return detail::holdsWord(sequence.substr(start, end - start), "WRITE") ? sequenceWrite : sequenceRead;
}

// Unlike DecimalNumber, this swallows conversion errors and gives 0, so 0 stands for a written
// zero as well as for unreadable text. "0X1F" becomes "&H1F" and gives 31.
int16_t CSVD_Scanner::ToNumber(std::string_view text) {
    int16_t number = 0;
    if (detail::isDecimal(text)) {
        com::resumeNext([&] { number = DecimalNumber(text); });
    } else if (detail::holdsWord(text, "0X")) {
        // Every "0X" is taken for the prefix; what is left must be a hexadecimal number.
        const auto hexadecimal = com::Replace(text, "0X", "&H", 1, -1, com::CompareMode::Text);
        com::resumeNext([&] { number = com::CInt(com::Variant(hexadecimal)); });
    }
    return number;
}

int16_t CSVD_Scanner::DecimalNumber(std::string_view text) {
    if (!detail::isDecimal(text))
        com::raise(com::err::TypeMismatch, kCSVDScannerSource, "\"" + std::string(text) + "\" is no decimal number");
    return rounded(com::Val(text));
}

int16_t CSVD_Scanner::SizeOf(std::string_view typeText) {
    // The bracket is read before the type is looked at, so a malformed one raises even for types
    // of fixed size.
    const int16_t bits = bracketNumber(typeText);
    if (detail::holdsWord(typeText, "FLOAT"))
        return 4;
    // For packed text the bracket counts characters, and four of them fill three bytes: "PCA[8]"
    // gives 6.
    if (detail::holdsWord(typeText, "PCA"))
        return rounded(bits * 3 / 4.0);
    if (detail::holdsWord(typeText, "HARTDATE"))
        return 3;
    if (detail::holdsWord(typeText, "BOOLEAN"))
        return 1;
    // The bracket counts bits here: "UINT[16]" gives 2. "UINT[1]" rounds to 0 and is lifted to 1,
    // as is a type without brackets.
    return std::max<int16_t>(1, rounded(bits / 8.0));
}

PandevCommand::Fdt_dataType CSVD_Scanner::DataTypeOf(std::string_view formatText, std::string_view typeText) {
    using namespace PandevCommand;
    const int16_t bits = bracketNumber(typeText);
    // UINT is tested before INT, whose letters it contains. The format matters just for the
    // one-bit case: "UINT[1]" is fdt_binary with DEC in the format and fdt_byte without.
    if (detail::holdsWord(typeText, "UINT")) {
        if (bits != 1)
            return fdt_unsigned;
        return detail::holdsWord(formatText, "DEC") ? fdt_binary : fdt_byte;
    }
    if (detail::holdsWord(typeText, "STRING"))
        return fdt_ascii;
    if (detail::holdsWord(typeText, "INT"))
        return bits == 1 ? fdt_byte : fdt_unsigned;
    if (detail::holdsWord(typeText, "OCTETS"))
        return fdt_hexString;
    if (detail::holdsWord(typeText, "FLOAT"))
        return fdt_float;
    if (detail::holdsWord(typeText, "PCA"))
        return fdt_packedAscii;
    if (detail::holdsWord(typeText, "HARTDATE"))
        return fdt_date;
    if (detail::holdsWord(typeText, "BOOLEAN"))
        return fdt_binary;
    // A type that matches none of the words is treated as an unsigned number; no error is raised.
    return fdt_unsigned;
}

} // namespace DescriptionReader
