#pragma once
// The description converter: reads a text device description (".svd") into the parsed model
// (device identity, objects, records with their requests, sequences) and turns it into a HART
// command definition document: the standard commands of the default command definitions, one
// command per request of a record, one parameter per object. The file bar makes one converter
// per import and drops it afterwards; a converter serves one description.
//
// Parse never fails its caller: a description that cannot be read or converted gives "", and a
// failure the user should know of is shown in a message box.

#include "DescriptionReader/CSVD_Field.h"
#include "DescriptionReader/CSVD_Object.h"
#include "DescriptionReader/CSVD_Record.h"
#include "DescriptionReader/CSVD_Scanner.h"
#include "DescriptionReader/CSVD_Sequence.h"
#include "PandevCommand/CXML_FDT.h"
#include "PandevCommand/CXML_HARTCommand.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "fdt/DtmDeviceType.h"
#include "plinth/InvokeIdGenerator.h"
#include "xml/SchemaCache.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace DescriptionReader {

using ObjectCollection = com::Collection<std::shared_ptr<CSVD_Object>>;
using RecordCollection = com::Collection<std::shared_ptr<CSVD_Record>>;
using SequenceCollection = com::Collection<std::shared_ptr<CSVD_Sequence>>;

class CSVD_parser : public com::Object {
public:
    static constexpr const char* kProgId = "SpecReader.CSVD_parser";
    static constexpr const char* kClassId = "{3B8E5D21-9F4C-4A76-B1D0-7E2A6C9F4B13}";
    static constexpr const char* kDummyByte = "HART_DUMMY_BYTE";

    CSVD_parser();

    // The schema cache the default command definitions are loaded with; without one the loader
    // makes its own.
    void Initialize(std::shared_ptr<xml::SchemaCache> schemaCache);
    // The command definitions text of the description file, or "".
    std::string Parse(const std::string& filename);
    // The same for a description held in memory: its bytes as a file would hold them.
    std::string ParseBytes(std::string_view description);

    // The parsed description.
    int16_t ManufacturerId() const { return m_iManufacturerId; }
    int16_t DeviceTypeId() const { return m_iDeviceTypeId; }
    const std::string& Vendor() const { return m_strVendor; }
    const std::string& Nickname() const { return m_strNickname; }
    const std::string& DeviceTypeText() const { return m_strDeviceTypeText; }
    const std::shared_ptr<ObjectCollection>& Objects() const { return m_colObjects; }
    const std::shared_ptr<RecordCollection>& Records() const { return m_colRecords; }
    const std::shared_ptr<SequenceCollection>& Sequences() const { return m_colSequences; }

    // The filler object and a filler entry for a byte position.
    static std::shared_ptr<CSVD_Object> CreateDummyByteObject();
    static std::shared_ptr<CSVD_Field> CreateDummyField(int16_t position);

private:
    enum class Section { None, General, Objects, Records, Sequences, Menus };

    // Reading (CSVD_parser.cpp).
    std::string parseOpened();
    void readDescription(CSVD_Scanner& scanner);
    // Whether the line is a section's header, and switches to that section.
    bool switchSection(std::string_view line);
    // Whether the line gives one of the general values.
    bool readGeneralLine(std::string_view line);
    // Raises when the description gives nothing to convert: no device identity, or no record.
    void refuseWithoutContent() const;
    std::shared_ptr<CSVD_Object> ParseObject(std::string_view block) const;
    std::shared_ptr<CSVD_Record> ParseRecord(std::string_view block) const;
    std::shared_ptr<CSVD_Sequence> ParseSequence(std::string_view block) const;
    std::shared_ptr<FieldList> ParseFields(std::string_view list) const;
    static std::shared_ptr<CSVD_Field> ParseField(std::string_view group);
    static void ParseReadRequest(CSVD_Record& record, std::string_view value);
    void ParseWriteRequest(CSVD_Record& record, std::string_view value) const;
    static std::string QuotedText(std::string_view line);
    static int16_t QuotedNumber(std::string_view line);
    // Raises, naming the line read last, when a text that goes into the document holds a
    // character that no XML document may hold: the loader would refuse the document.
    void refuseControlCharacters(std::string_view text, std::string_view what) const;
    void refuseControlCharacters(const FieldList& fields, std::string_view what) const;
    // The bytes an entry of that name takes: an object's size; 0 for a name no object has.
    int16_t sizeOfObject(const std::string& name) const;

    // Generation (CSVD_parser_Generation.cpp).
    std::string GenerateCommandDocument();
    std::shared_ptr<fdt::DtmDeviceType> CreateDeviceType() const;
    static std::shared_ptr<fdt::LanguageList> CreateLanguages();
    std::shared_ptr<fdt::VersionInformation> CreateVersionInformation() const;
    void MergeDefaultCommands(PandevCommand::CXML_FDT& root);
    void AddRecordCommands(PandevCommand::CXML_FDT& root);
    void AddObjectParameters(PandevCommand::CXML_FDT& root);
    std::shared_ptr<PandevCommand::CXML_HARTCommand> CreateReadCommand(const CSVD_Record& record);
    std::shared_ptr<PandevCommand::CXML_HARTCommand> CreateWriteCommand(const CSVD_Record& record);
    std::shared_ptr<PandevCommand::CXML_HARTCommand>
    createCommand(const CSVD_Record& record, const CSVD_Request& request, PandevCommand::Fdt_commandType type);
    bool IsNotStandardCommand(int16_t commandNumber) const;
    static void RemoveIncompleteCommands(PandevCommand::CXML_FDT& root);
    // The extension text the next command of the number gets; counts it.
    std::string nextExtension(int16_t commandNumber);

    // The description.
    int16_t m_iManufacturerId = 0;
    int16_t m_iDeviceTypeId = 0;
    std::string m_strVendor;
    std::string m_strNickname;
    std::string m_strDeviceTypeText;
    std::shared_ptr<ObjectCollection> m_colObjects;
    std::shared_ptr<RecordCollection> m_colRecords;
    std::shared_ptr<SequenceCollection> m_colSequences;
    // Not reset between descriptions: a converter serves one.
    Section m_section = Section::None;
    // The file's line of the line or block being read.
    std::size_t m_line = 0;
    // The first line that no section could use (0 while none), and its text.
    std::size_t m_firstUnreadLine = 0;
    std::string m_strFirstUnreadText;
    bool m_bDeviceIdRead = false;

    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::shared_ptr<plinth::InvokeIdGenerator> m_objInvokeIdGenerator;
    std::shared_ptr<CSVD_Scanner> m_objScanner;
    std::array<int16_t, 256> m_aiExtensionCount{};
    static constexpr std::array<int16_t, 26> m_vStandardCommands = {0,  2,  3,  12, 13, 14, 15, 16, 17, 18, 19, 20, 22,
                                                                    34, 35, 36, 37, 38, 39, 40, 41, 42, 44, 47, 48, 49};
};

} // namespace DescriptionReader
