#pragma once
// The line reader and tokenizer of a text device description (".svd"). It hands out the lines
// of one description normalised (upper case, tabs as spaces, no leading blanks) without comments
// and blank lines, joins the lines of a block, and picks names, key values, braced groups, lists
// and numbers out of texts. The converter makes one per description and owns it.
//
// The description's bytes are 8-bit text in the platform's ANSI code page, one character per
// byte; lines end at LF, CR LF or CR. A line or a joined block holds at most 32,767 characters.

#include "DescriptionReader/CSVD_Sequence.h"
#include "DescriptionReader/TSequenceType.h"
#include "PandevCommand/Fdt_dataType.h"

#include "com/Object.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace DescriptionReader {

class CSVD_Scanner : public com::Object {
public:
    static constexpr const char* kProgId = "SpecReader.CSVD_Scanner";
    static constexpr const char* kClassId = "{A4E1C7B2-58D3-4F6A-8B29-0C7D3E5F9A61}";
    static constexpr std::size_t kMaxChars = 32767;

    // Reads the whole file; false when it cannot be read (missing, no access), without a message.
    bool OpenFile(std::string_view filename);
    // A description held in memory, read as the bytes of a file would be.
    bool OpenBytes(std::string_view bytes);
    // False when nothing was opened.
    bool CloseFile();
    // Set by the first read that finds no line left; never cleared.
    bool EndOfFile() const { return m_bEndOfFile; }
    // The 1-based number of the file's line read last; 0 before the first read.
    std::size_t LineNumber() const { return m_lineNumber; }

    // The next normalised line that holds more than blanks outside comments; "" at the end.
    // A line of more than 32,767 characters raises overflow (6).
    std::string NextLine();
    // The block that starts with the line, joined with the following lines until its braces
    // balance. "" when the file ends first or the block grows beyond 32,767 characters.
    std::string ReadBlock(std::string firstLine);

    // The name of a block: the text from a fixed distance after its keyword up to its first "{",
    // trimmed; "" when the "{" is missing or stands before the name.
    static std::string ObjectName(std::string_view block);
    static std::string RecordName(std::string_view block);
    static std::string SequenceName(std::string_view block);
    // The text between the "=" after the first occurrence of the key and the ";" after it, trimmed;
    // "" when the key or the ";" is missing, or when the value is exactly two double quotes.
    static std::string KeyValue(std::string_view key, std::string_view block);
    // The trimmed content of the first braced group; the list loses the group and the "," after
    // it. "" with the list unchanged when no complete group is left.
    static std::string TakeBracedGroup(std::string_view& list);
    // The trimmed names after "RECORDS =" up to the ";".
    static std::shared_ptr<RecordNameList> RecordList(std::string_view sequence);
    static TSequenceType AccessTypeOf(std::string_view sequence);

    // A decimal number, halves rounded to even, or a hexadecimal one after "0X"; 0 for anything
    // else, and for a value beyond 16 bits.
    static int16_t ToNumber(std::string_view text);
    // A decimal number item as the field groups and requests write it; raises 13 for a text that
    // is no such number and 6 beyond 16 bits.
    static int16_t DecimalNumber(std::string_view text);
    // Bytes of a type text; raises when its bracket holds no number.
    static int16_t SizeOf(std::string_view typeText);
    // The command model's data type of a format and a type text; raises like SizeOf.
    static PandevCommand::Fdt_dataType DataTypeOf(std::string_view formatText, std::string_view typeText);

private:
    void open(std::string bytes);
    std::string ReadRawLine();
    std::string joinBlock(std::string firstLine);

    std::string m_strBytes;
    std::size_t m_readOffset = 0;
    std::size_t m_lineNumber = 0;
    bool m_bOpen = false;
    bool m_bEndOfFile = false;
    bool m_bInComment = false;
};

} // namespace DescriptionReader
