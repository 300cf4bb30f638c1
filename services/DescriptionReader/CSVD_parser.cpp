// Reading a description into the parsed model: sections, blocks, field lists and requests.
#include "DescriptionReader/CSVD_parser.h"

#include "DescriptionReader/detail/Text.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/MessageLoop.h"
#include "ui/MessageBox.h"

#include <algorithm>

namespace DescriptionReader {

using detail::npos;

namespace {

constexpr const char* kCSVDparserSource = "CSVD_parser";
// Positions are stored as int16_t, and this is the largest value that type holds. Sums are formed
// in 32 bits and compared with it before they are narrowed.
constexpr int32_t kMaxPosition = 32767;
// The most data bytes a HART command carries. A longer layout cannot be a command, and without
// a bound a few bytes of description (a far position, FIELDS written many times) would demand
// millions of entries.
constexpr long kMaxEntries = 255;

// The "$" is put in front of decimal items by requestEntry and ParseField. The empty test comes
// first because front() must not be called on an empty view.
bool isConstantName(std::string_view name) { return !name.empty() && name.front() == '$'; }

// A byte count that must stay a 16-bit number.
int16_t addBytes(int16_t position, int32_t bytes) {
    // The wider sum lets 32767 + 1 show up as 32768 and be refused; narrowed first, it would turn
    // negative.
    const int32_t sum = position + bytes;
    if (sum > kMaxPosition)
        com::raise(com::err::Overflow, kCSVDparserSource, "A byte position is beyond 32767");
    return static_cast<int16_t>(sum);
}

void append(FieldList& list, std::shared_ptr<CSVD_Field> entry) {
    // Tested before adding, so a list can reach exactly 255 entries and the next one raises.
    if (list.Count() >= kMaxEntries)
        com::raise(com::err::Overflow, kCSVDparserSource, "A layout holds more than 255 entries");
    list.Add(std::move(entry));
}

std::shared_ptr<CSVD_Field> requestEntry(const std::string& item, int16_t constantPosition) {
    auto field = std::make_shared<CSVD_Field>();
    field->HighLow(true);
    // The item "5" becomes the constant "$5" at the given position. Any other item is taken as an
    // object's name and keeps the position a new field starts with.
    if (detail::isDecimal(item)) {
        field->Name("$" + item);
        field->Position(constantPosition);
    } else {
        field->Name(item);
    }
    return field;
}

std::shared_ptr<FieldList> newFieldList() { return std::make_shared<FieldList>(); }

// A line that begins with the keyword starts a block; one that the file ends in before its
// braces balance (or that grows too long) is skipped, and so is one that does not parse.
// Whether the block was read and kept.
template <class Parse, class Keep>
bool readBlock(CSVD_Scanner& scanner, std::string& line, std::string_view keyword, Parse parse, Keep keep) {
    // This test must come before ReadBlock, which takes the line over: a line that does not match
    // stays whole for the caller.
    if (!detail::beginsWithWord(line, keyword))
        return false;
    const std::string block = scanner.ReadBlock(std::move(line));
    if (block.empty())
        return false;
    // A null result means the block was rejected and reading goes on. An error that parse raises
    // is not caught here and ends the whole reading.
    auto item = parse(block);
    if (!item)
        return false;
    keep(std::move(item));
    return true;
}

// The start of a line as a message quotes it.
constexpr std::size_t kQuotedLength = 60;

} // namespace

// The collections exist from the start because sizeOfObject and the generation dereference them
// without a null check, also when a section is absent.
CSVD_parser::CSVD_parser()
    : m_colObjects(std::make_shared<ObjectCollection>()), m_colRecords(std::make_shared<RecordCollection>()),
      m_colSequences(std::make_shared<SequenceCollection>()),
      m_objInvokeIdGenerator(std::make_shared<plinth::InvokeIdGenerator>()) {}

void CSVD_parser::Initialize(std::shared_ptr<xml::SchemaCache> schemaCache) {
    m_objSchemaCache = std::move(schemaCache);
}

std::string CSVD_parser::Parse(const std::string& filename) {
    m_objScanner = std::make_shared<CSVD_Scanner>();
    // An unreadable file gives "" without a message box, unlike an error raised while the
    // description is read.
    if (!m_objScanner->OpenFile(filename))
        return {};
    return parseOpened();
}

std::string CSVD_parser::ParseBytes(std::string_view description) {
    m_objScanner = std::make_shared<CSVD_Scanner>();
    if (!m_objScanner->OpenBytes(description))
        return {};
    return parseOpened();
}

// The file bar expects no error from a conversion: a description that stops the reading (a
// repeated object name, an overlong line) is closed and reported like a failed generation.
std::string CSVD_parser::parseOpened() {
    // Held here: a message dispatched while reading may start another Parse on this converter.
    const auto scanner = m_objScanner;
    std::string result;
    // The steps depend on each other: the model is filled, then checked as a whole, then
    // converted. An error in one skips the rest and leaves the result empty.
    const auto failure = com::trap([&] {
        readDescription(*scanner);
        refuseWithoutContent();
        result = GenerateCommandDocument();
    });
    // Closing stands outside the trap so that it also happens after a failure.
    const bool closed = scanner->CloseFile();
    // A nested Parse may have stored its own scanner in the member; only the one this call started
    // with is released.
    if (m_objScanner == scanner)
        m_objScanner.reset();
    if (failure) {
        ui::MessageBox::Show(failure->description(), ui::MessageBox::kOkOnly);
        return {};
    }
    if (!closed)
        return {};
    return result;
}

void CSVD_parser::readDescription(CSVD_Scanner& scanner) {
    // EndOfFile turns true only with a read that finds no line left, so one line is read ahead.
    // That way the last line of the file is still handled before the loop ends.
    std::string line = scanner.NextLine();
    m_line = scanner.LineNumber();
    while (!scanner.EndOfFile()) {
        os::MessageLoop::current().doEvents();
        // A header line switches the section first and is then offered to that same section. It
        // counts as read even when the section finds nothing in it.
        bool read = switchSection(line);
        // A block takes the line over; the first unused line is quoted as it was.
        const std::string unread = m_firstUnreadLine == 0 ? line : std::string();
        // m_line changes only after NextLine, not while ReadBlock consumes further lines. Messages
        // about a block therefore name the line it starts on.
        const std::size_t lineNumber = m_line;
        switch (m_section) {
        // The call stands left of the "||" so that it runs even when the line was already counted
        // as a header; the other way round it would be skipped. The block sections below use the
        // same order.
        case Section::General: read = readGeneralLine(line) || read; break;
        case Section::Objects:
            // Objects are stored under their names because sizeOfObject and the field layouts look
            // them up that way.
            read = readBlock(
                       scanner, line, "OBJECT", [this](std::string_view block) { return ParseObject(block); },
                       [this](std::shared_ptr<CSVD_Object> object) { m_colObjects->Add(object, object->Name()); }) ||
                   read;
            break;
        case Section::Records:
            read = readBlock(
                       scanner, line, "RECORD", [this](std::string_view block) { return ParseRecord(block); },
                       [this](std::shared_ptr<CSVD_Record> record) { m_colRecords->Add(std::move(record)); }) ||
                   read;
            break;
        case Section::Sequences:
            read = readBlock(
                       scanner, line, "SEQUENCE", [this](std::string_view block) { return ParseSequence(block); },
                       [this](std::shared_ptr<CSVD_Sequence> sequence) { m_colSequences->Add(std::move(sequence)); }) ||
                   read;
            break;
        case Section::None: break;
        // Menu lines are passed over on purpose and must not be reported as unreadable. Text
        // before the first header, in contrast, does count as unread.
        case Section::Menus: read = true; break;
        }
        // Only the first unusable line is kept. Once it is set, the copy made above stays empty,
        // so later lines cost no copy.
        if (!read && m_firstUnreadLine == 0 && !detail::isBlank(unread)) {
            m_firstUnreadLine = lineNumber;
            m_strFirstUnreadText = unread.substr(0, kQuotedLength);
        }
        line = scanner.NextLine();
        m_line = scanner.LineNumber();
    }
    // Filler entries refer to this name. With the object in the collection, AddObjectParameters
    // handles it like the others, and commands with gaps can find its parameter.
    m_colObjects->Add(CreateDummyByteObject(), kDummyByte);
}

void CSVD_parser::refuseWithoutContent() const {
    std::string missing;
    // A manufacturer of 0 counts as missing, which also covers a number that could not be read.
    // The device id has its own flag, so an id of 0 is accepted once a DEVICEID line was seen.
    if (m_iManufacturerId == 0 || !m_bDeviceIdRead)
        missing = "no device identity (VENDORID and DEVICEID)";
    else if (m_colRecords->Count() == 0)
        missing = "no record that can be read";
    if (missing.empty())
        return;
    // Converted, such a file would give a definition of manufacturer 0 or without a command of
    // its own, and the bar would offer it as the device type's.
    std::string message = "The description gives " + missing;
    if (m_firstUnreadLine != 0)
        message += "; line " + std::to_string(m_firstUnreadLine) + " could not be read: " + m_strFirstUnreadText;
    com::raise(com::err::InvalidProcedureCall, kCSVDparserSource, message);
}

bool CSVD_parser::switchSection(std::string_view line) {
    // The headers are in upper case because the scanner hands out its lines in upper case.
    static constexpr std::pair<std::string_view, Section> kHeaders[] = {
        {"[GENERAL]", Section::General},     {"[OBJECTS]", Section::Objects}, {"[RECORDS]", Section::Records},
        {"[SEQUENCES]", Section::Sequences}, {"[MENUS]", Section::Menus},
    };
    for (const auto& [header, section] : kHeaders) {
        if (detail::holdsWord(line, header)) {
            m_section = section;
            return true;
        }
    }
    return false;
}

bool CSVD_parser::readGeneralLine(std::string_view line) {
    bool read = false;
    if (detail::beginsWithWord(line, "VENDORID")) {
        // The quoted text may be decimal or hexadecimal: "38" and "0X26" both give 38. A text that
        // is no number gives 0, which refuseWithoutContent later treats as a missing identity.
        m_iManufacturerId = QuotedNumber(line);
        read = true;
    }
    if (detail::beginsWithWord(line, "DEVICEID")) {
        m_iDeviceTypeId = QuotedNumber(line);
        m_bDeviceIdRead = true;
        read = true;
    }
    // The second condition keeps an id line from overwriting the vendor text.
    if (detail::beginsWithWord(line, "VENDOR") && !detail::beginsWithWord(line, "VENDORID")) {
        m_strVendor = QuotedText(line);
        refuseControlCharacters(m_strVendor, "the vendor text");
        read = true;
    }
    if (detail::beginsWithWord(line, "DEVTYPETEXT")) {
        m_strDeviceTypeText = QuotedText(line);
        refuseControlCharacters(m_strDeviceTypeText, "the device type text");
        read = true;
    }
    if (detail::beginsWithWord(line, "NICKNAME")) {
        m_strNickname = QuotedText(line);
        refuseControlCharacters(m_strNickname, "the nickname");
        read = true;
    }
    return read;
}

void CSVD_parser::refuseControlCharacters(std::string_view text, std::string_view what) const {
    if (!detail::holdsControlCharacter(text))
        return;
    com::raise(com::err::InvalidProcedureCall, kCSVDparserSource,
               "Line " + std::to_string(m_line) + " of the description: " + std::string(what) +
                   " holds a control character");
}

void CSVD_parser::refuseControlCharacters(const FieldList& fields, std::string_view what) const {
    for (const auto& field : fields)
        refuseControlCharacters(field->Name(), what);
}

std::string CSVD_parser::QuotedText(std::string_view line) {
    // In NAME = "ABC" the quotes stand at 7 and 11, so 3 characters are taken from 8. With fewer
    // than two quotes the result is "", and anything after the second quote is ignored.
    const auto first = line.find('"');
    const auto second = first == npos ? npos : line.find('"', first + 1);
    if (second == npos)
        return {};
    return std::string(line.substr(first + 1, second - first - 1));
}

int16_t CSVD_parser::QuotedNumber(std::string_view line) { return CSVD_Scanner::ToNumber(QuotedText(line)); }

std::shared_ptr<CSVD_Object> CSVD_parser::ParseObject(std::string_view block) const {
    auto object = std::make_shared<CSVD_Object>();
    object->Name(CSVD_Scanner::ObjectName(block));
    // This check lies outside the trap below: a control character stops the whole conversion,
    // while an unusable type only drops the object.
    refuseControlCharacters(object->Name(), "the object name");
    object->ConvertFactor(CSVD_Scanner::KeyValue("CONVERTFACTOR", block));
    object->ConvertOffset(CSVD_Scanner::KeyValue("CONVERTOFFSET", block));
    object->DefaultValue(CSVD_Scanner::KeyValue("DEFAULT", block));
    object->Flags(CSVD_Scanner::KeyValue("FLAGS", block));
    object->Format(CSVD_Scanner::KeyValue("FORMAT", block));
    object->Label(CSVD_Scanner::KeyValue("LABEL", block));
    object->TypeName(CSVD_Scanner::KeyValue("TYPE", block));
    // SizeOf raises when the type's bracket holds no number. The object is then left out, and
    // readBlock reports its line as unread.
    if (com::trap([&] { object->Size(CSVD_Scanner::SizeOf(object->TypeName())); }))
        return nullptr;
    return object;
}

std::shared_ptr<CSVD_Record> CSVD_parser::ParseRecord(std::string_view block) const {
    auto record = std::make_shared<CSVD_Record>();
    record->Name(CSVD_Scanner::RecordName(block));
    record->DataLength(CSVD_Scanner::KeyValue("DATALENGTH", block));
    // The fields come first because both requests copy from them. A layout that raises drops the
    // whole record, whereas a faulty request below costs only that request.
    if (com::trap([&] { record->Fields(ParseFields(CSVD_Scanner::KeyValue("FIELDS", block))); }))
        return nullptr;
    ParseReadRequest(*record, CSVD_Scanner::KeyValue("READREQUEST", block));
    ParseWriteRequest(*record, CSVD_Scanner::KeyValue("WRITEREQUEST", block));
    // The record's name and every name its commands carry go into the document.
    refuseControlCharacters(record->Name(), "the record name");
    refuseControlCharacters(*record->Fields(), "a field name of the record");
    // Either request can be null. The response lists need no check of their own: they hold only
    // entries of the request, fields of the record and fillers.
    if (const auto& read = record->ReadRequest())
        refuseControlCharacters(*read->RequestFields(), "a name of the record's read request");
    if (const auto& write = record->WriteRequest())
        refuseControlCharacters(*write->RequestFields(), "a name of the record's write request");
    return record;
}

std::shared_ptr<CSVD_Sequence> CSVD_parser::ParseSequence(std::string_view block) const {
    auto sequence = std::make_shared<CSVD_Sequence>();
    sequence->Name(CSVD_Scanner::SequenceName(block));
    const auto brace = block.find('{');
    if (brace == npos)
        return nullptr;
    // The body runs from the first "{" and leaves out the last character of the block: for "X{AB}"
    // it is "{AB".
    const auto body = block.substr(brace, block.size() - 1 - brace);
    sequence->AccessType(CSVD_Scanner::AccessTypeOf(body));
    sequence->Recordes(CSVD_Scanner::RecordList(body));
    return sequence;
}

// Gaps between the positions of the groups are filled with filler entries. A layout that grows
// beyond what a command can carry (255 entries, or a byte position beyond 32767) leaves the
// list empty while no name has been looked up yet, and drops the record after.
std::shared_ptr<FieldList> CSVD_parser::ParseFields(std::string_view list) const {
    auto fields = newFieldList();
    // The first byte not yet covered by the layout, where a group without a gap before it would
    // begin.
    int16_t position = 0;
    bool lookedUp = false;
    while (!detail::trimSpaces(list).empty()) {
        const auto before = list.size();
        const std::string group = CSVD_Scanner::TakeBracedGroup(list);
        // TakeBracedGroup shortens the list only when it finds a complete group. Without this
        // break, leftover text would keep the loop running forever.
        if (list.size() == before)
            break; // no complete group left
        auto field = ParseField(group);
        if (!field)
            continue;
        const bool constant = isConstantName(field->Name());
        // A constant takes one byte. A name no object has takes none, yet its entry is still added
        // to the list.
        const int32_t bytes = constant ? 1 : sizeOfObject(field->Name());
        // With position 2 and a field at 5, three fillers are needed, for bytes 2, 3 and 4. A
        // field at or before the current position gets none and is simply appended.
        const long fillers = std::max(0, field->Position() - position);
        // The "<" leaves room for the field itself after its fillers, so the list ends at 255
        // entries at most.
        const bool fits = fields->Count() + fillers < kMaxEntries && position + fillers + bytes <= kMaxPosition;
        if (!fits && !lookedUp && constant)
            return newFieldList();
        lookedUp = lookedUp || !constant;
        if (!fits)
            com::raise(com::err::Overflow, kCSVDparserSource, "A record's layout is longer than a command can be");
        while (position < field->Position())
            fields->Add(CreateDummyField(position++));
        // The cast cannot lose anything: fits has already held the sum to 32767. A 4-byte field at
        // 5 moves the position to 9.
        position = static_cast<int16_t>(position + bytes);
        fields->Add(field);
    }
    return fields;
}

int16_t CSVD_parser::sizeOfObject(const std::string& name) const {
    // Only objects read so far are found, so the size of a field depends on its object standing
    // earlier in the description than the record.
    const auto* object = m_colObjects->Find(name);
    return object ? CSVD_Scanner::SizeOf((*object)->TypeName()) : 0;
}

std::shared_ptr<CSVD_Field> CSVD_parser::ParseField(std::string_view group) {
    const auto items = com::Split(group, ",");
    // A group such as "PV,4,0,HL" gives the name PV, position 4, third item 0 and HighLow true.
    // Any other number of items makes ParseFields skip the group.
    if (items.size() != 4)
        return nullptr;
    auto field = std::make_shared<CSVD_Field>();
    if (com::trap([&] {
            field->Position(CSVD_Scanner::DecimalNumber(items[1]));
            field->ThirdItem(CSVD_Scanner::DecimalNumber(items[2]));
        }))
        return nullptr;
    field->HighLow(detail::trimSpaces(items[3]) == "HL");
    const std::string name(detail::trimSpaces(items[0]));
    field->Name(detail::isDecimal(name) ? "$" + name : name);
    return field;
}

void CSVD_parser::ParseReadRequest(CSVD_Record& record, std::string_view value) {
    const auto items = com::Split(value, ",");
    if (items.size() < 2)
        return;
    auto request = std::make_shared<CSVD_readRequest>();
    request->RequestFields(newFieldList());
    request->ResponseFields(newFieldList());
    request->CommandNumber(com::Trim(items[0]));
    // The second item must be a decimal number here, or the request is dropped. ParseWriteRequest
    // accepts other text and leaves its second item unset.
    if (com::trap([&] { request->SecondItem(CSVD_Scanner::DecimalNumber(items[1])); })) {
        record.ReadRequest(nullptr);
        return;
    }
    if (com::trap([&] {
            for (size_t i = 2; i < items.size(); ++i)
                append(*request->RequestFields(), requestEntry(com::Trim(items[i]), 1));
        })) {
        record.ReadRequest(nullptr);
        return;
    }
    // The response shares the record's field objects rather than copying them. No limit is tested
    // because ParseFields already keeps the list within 255 entries.
    for (const auto& field : *record.Fields())
        request->ResponseFields()->Add(field);
    record.ReadRequest(std::move(request));
}

// A FIELDS item stands for the record's whole field list: the request sends every entry, the
// response answers a filler for each constant.
void CSVD_parser::ParseWriteRequest(CSVD_Record& record, std::string_view value) const {
    const auto items = com::Split(value, ",");
    if (items.size() < 2)
        return;
    auto request = std::make_shared<CSVD_writeRequest>();
    request->RequestFields(newFieldList());
    request->ResponseFields(newFieldList());
    request->CommandNumber(com::Trim(items[0]));
    const auto failure = com::trap([&] {
        const std::string second = com::Trim(items[1]);
        // Text that is no decimal number is not an error here; the request goes on without a
        // second item.
        if (detail::isDecimal(second))
            request->SecondItem(CSVD_Scanner::DecimalNumber(second));
        int16_t count = 0;
        for (size_t i = 2; i < items.size(); ++i) {
            const std::string item = com::Trim(items[i]);
            if (!com::equalsNoCase(item, "FIELDS")) {
                // The same entry goes into both lists, and an item listed singly counts as one
                // byte. In "130,0,5,FIELDS" the 5 becomes "$5" at position 0 and the record's
                // fields follow from byte 1.
                auto entry = requestEntry(item, count);
                count = addBytes(count, 1);
                append(*request->RequestFields(), entry);
                append(*request->ResponseFields(), entry);
                continue;
            }
            for (const auto& field : *record.Fields()) {
                append(*request->ResponseFields(), isConstantName(field->Name()) ? CreateDummyField(count) : field);
                append(*request->RequestFields(), field);
                count = addBytes(count, sizeOfObject(field->Name()));
            }
        }
    });
    // An error at any item discards the whole request, so no partly filled one reaches the record.
    record.WriteRequest(failure ? nullptr : std::move(request));
}

std::shared_ptr<CSVD_Object> CSVD_parser::CreateDummyByteObject() {
    auto object = std::make_shared<CSVD_Object>();
    object->Name(kDummyByte);
    // The type text and the size must agree, since the generation works out the size again from
    // the type.
    object->TypeName("UINT[8]");
    object->Size(1);
    return object;
}

std::shared_ptr<CSVD_Field> CSVD_parser::CreateDummyField(int16_t position) {
    auto field = std::make_shared<CSVD_Field>();
    field->Name(kDummyByte);
    field->Position(position);
    field->HighLow(true);
    return field;
}

} // namespace DescriptionReader
