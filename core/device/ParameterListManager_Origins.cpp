// Where the values came from: noted as they are stored, kept through save, load, export and import.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/StorableValue.h"

#include "com/Conversions.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/StringData.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"
#include "xml/HexBinary.h"
#include "xml/TypedValue.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace PandevDtm {

namespace {

// "o1;" and then one "<r|e>|<data type>|<size>|<name>;" per value read or entered; a text read
// has the bytes the device sent it in after its size, "r|9|4:41420043|NAME", which a reader that
// does not know them passes over with the size's digits. The marker tells a data set without
// origins from one stored before values had origins.
constexpr std::string_view kRecordMarker = "o1;";

char kindLetter(ValueOrigin::Kind kind) { return kind == ValueOrigin::Read ? 'r' : 'e'; }

// The entry of a handed document's record that names the version it was made from.
constexpr std::string_view kVersionEntry = "v|";

// The most bytes a value of a HART command can have: a command's data has one byte for its length.
constexpr int32_t kLargestSize = 255;

// The values that say which device the data set is of, and whether it met it: read from the
// device, they are the device's and no document replaces them.
bool isIdentity(std::string_view name) {
    static const std::unordered_set<std::string_view> names{
        "MFR_ID",         "MFR_DEVICE_TYP",        "MFR_ID_CODE",         "PVT_LBL_DIST_CODE", "DEVICE_ID_NUMBER",
        "UNIV_CMD_REV",   "TRANS_SPEC_REV",        "SOFT_REV",            "HARD_REV",          "CONFIG_CHANGE_COUNTER",
        "DATE_CLOCK_LAST_SET", "TIME_CLOCK_LAST_SET", "DEVICE_PROFILE",    "ZEB_DEVICE_UPLOAD"};
    return names.contains(name);
}

// The values a document of another device differs in, in the order they are named: those of its
// device type and revision, then the device's own id.
constexpr std::string_view kDeviceNames[] = {"MFR_ID", "MFR_DEVICE_TYP", "UNIV_CMD_REV", "TRANS_SPEC_REV",
                                             "DEVICE_ID_NUMBER"};
constexpr std::string_view kDeviceIdName = "DEVICE_ID_NUMBER";

// Why a value cannot be one of the entry's size: a float or double of another size, a text or
// a whole number the size cannot hold. A size of 0 (noted before definitions gave one) holds any.
std::string sizeRefusal(const ValueOrigin& origin, const std::shared_ptr<fdt::DtmVariable>& variable) {
    if (origin.size == 0 || !variable)
        return {};
    const std::string size = std::to_string(origin.size);
    switch (origin.dataType) {
    case fdt::fdt_float:
        return origin.size == 4 ? std::string() : "a size of " + size + " bytes, which no float has";
    case fdt::fdt_double:
        return origin.size == 8 ? std::string() : "a size of " + size + " bytes, which no double has";
    case fdt::fdt_ascii:
    case fdt::fdt_packedAscii:
    case fdt::fdt_password: {
        // Blanks beyond the field are let go as the value is written.
        const std::string text = com::RTrim(com::CStr(GetVariableValue(variable)));
        size_t characters = 0;
        for (size_t i = 0; i < text.size(); i += com::utf8CharacterLength(text, i))
            ++characters;
        // Packed ASCII holds four characters in three bytes.
        const size_t room = origin.dataType == fdt::fdt_packedAscii ? static_cast<size_t>(origin.size) * 4 / 3
                                                                    : static_cast<size_t>(origin.size);
        if (characters <= room)
            return {};
        return "a size of " + size + " bytes, too small for its value of " + std::to_string(characters) +
               " characters";
    }
    case fdt::fdt_byte:
    case fdt::fdt_unsigned:
    case fdt::fdt_int:
    case fdt::fdt_enumerator:
    case fdt::fdt_bitEnumerator:
    case fdt::fdt_index: {
        if (origin.size >= 8)
            return {};
        double number = 0;
        if (com::trap([&] { number = com::CDbl(GetVariableValue(variable)); }))
            return {};
        const double most = static_cast<double>(uint64_t{1} << (8 * origin.size));
        // A coded byte's -1 is its mark of no value.
        if (number < most && number >= -most / 2)
            return {};
        return "a size of " + size + " bytes, too small for its value " + com::CStr(GetVariableValue(variable));
    }
    default: return {};
    }
}

// Why a variable of a number type holds a text instead of a number; empty when it does not.
std::string textForNumberRefusal(const std::shared_ptr<fdt::DtmVariable>& variable) {
    const auto holder = variable->Value();
    const auto variant = holder ? holder->XML_Variant() : nullptr;
    if (!variant || !fdt::IsNumberDataType(variant->dataType()) || !variant->StringData())
        return {};
    return variable->name() + ": The value \"" + variant->StringData()->text() + "\" is no number, and its " +
           std::string(fdt::DataTypeToText(variant->dataType())) + " variable takes only a number.";
}

bool isClock(std::string_view name) { return name == "CURRENT_DATE" || name == "CURRENT_TIME_OF_DAY"; }

// The DTM's own marks: that it met its device, that the loop current is fixed, its revision. Only
// the DTM and the device's answers set them; no document, import or user does.
bool isDtmMark(std::string_view name) {
    return name == "ZEB_DEVICE_UPLOAD" || name == "ZEB_OUTPUT_CURRENT_FIXED" || name == "ZEB_DTM_REVISION";
}

// The name an entry gives: what follows its third bar.
std::string_view nameOf(std::string_view text) {
    for (int bars = 0; bars < 3; ++bars) {
        const size_t bar = text.find('|');
        if (bar == std::string_view::npos)
            return {};
        text = text.substr(bar + 1);
    }
    return text;
}

// The bytes of a text read, after its size.
constexpr char kBytesMark = ':';

// One entry of the record; nothing, and why, when it cannot be read.
std::optional<std::pair<std::string, ValueOrigin>> entryOf(std::string_view text, std::string& why) {
    const auto field = [&text]() {
        const size_t bar = text.find('|');
        std::string_view head = text.substr(0, bar);
        text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
        return head;
    };
    const std::string_view kind = field();
    const std::string_view type = field();
    std::string_view size = field();
    const size_t mark = size.find(kBytesMark);
    const bool marked = mark != std::string_view::npos;
    std::optional<std::vector<uint8_t>> bytes;
    if (marked) {
        bytes = xml::hexDecode(size.substr(mark + 1));
        size = size.substr(0, mark);
    }
    int typeNumber = 0;
    int32_t sizeNumber = 0;
    if (kind.size() != 1 || (kind[0] != 'r' && kind[0] != 'e'))
        why = "an origin that is neither read nor entered";
    else if (text.empty())
        why = "no name";
    else if (std::from_chars(type.data(), type.data() + type.size(), typeNumber).ec != std::errc{} ||
             std::from_chars(size.data(), size.data() + size.size(), sizeNumber).ec != std::errc{})
        why = "a data type or size that is no number";
    else if (sizeNumber < 0)
        why = "a negative size";
    else if (sizeNumber > kLargestSize)
        why = "a size beyond " + std::to_string(kLargestSize) + " bytes";
    else if (marked && (kind[0] != 'r' || !bytes || bytes->empty() || static_cast<int32_t>(bytes->size()) != sizeNumber))
        why = "device bytes that are not those of a value read of its size";
    if (!why.empty())
        return std::nullopt;
    return std::pair{std::string(text),
                     ValueOrigin{kind[0] == 'r' ? ValueOrigin::Read : ValueOrigin::Entered,
                                 static_cast<fdt::Fdt_dataType>(typeNumber), sizeNumber,
                                 bytes ? std::move(*bytes) : std::vector<uint8_t>{}}};
}

} // namespace

std::string ShapeText(const ValueShape& shape) {
    const char* name = "another type";
    switch (shape.dataType) {
    case fdt::fdt_byte: name = "byte"; break;
    case fdt::fdt_float: name = "float"; break;
    case fdt::fdt_double: name = "double"; break;
    case fdt::fdt_int: name = "integer"; break;
    case fdt::fdt_unsigned: name = "unsigned"; break;
    case fdt::fdt_enumerator: name = "enumerator"; break;
    case fdt::fdt_bitEnumerator: name = "bit enumerator"; break;
    case fdt::fdt_index: name = "index"; break;
    case fdt::fdt_ascii: name = "ASCII"; break;
    case fdt::fdt_packedAscii: name = "packed ASCII"; break;
    case fdt::fdt_password: name = "password"; break;
    case fdt::fdt_bitString: name = "bit string"; break;
    case fdt::fdt_hexString: name = "hex string"; break;
    case fdt::fdt_date: name = "date"; break;
    case fdt::fdt_time: name = "time"; break;
    case fdt::fdt_dateAndTime: name = "date and time"; break;
    case fdt::fdt_duration: name = "duration"; break;
    case fdt::fdt_binary: name = "binary"; break;
    default: break;
    }
    return std::string(name) + " " + std::to_string(shape.size);
}

void ParameterListManager::noteOrigin(std::string_view name, fdt::Fdt_dataType dataType) {
    if (!m_storing)
        return;
    if (*m_storing == ValueOrigin::None) {
        if (m_origins.Exists(name)) {
            m_origins.Remove(name);
            originsChanged();
        }
        return;
    }
    const auto entry = ReadEntryByName(name);
    keepOrigin(name, ValueOrigin{*m_storing, dataType, entry ? entry->size() : 0});
}

bool ParameterListManager::keepOrigin(std::string_view name, const ValueOrigin& origin) {
    if (m_readNow && origin.kind == ValueOrigin::Read)
        m_readNow->emplace(name);
    if (origin.kind == ValueOrigin::Entered)
        m_enteredHere.emplace(com::foldCase(name));
    ValueOrigin* held = m_origins.Find(name);
    const bool hadValue = held && held->hasValue();
    if (held) {
        // A device read again gives every value the origin it had: the record stays as it is.
        if (held->kind == origin.kind && held->dataType == origin.dataType && held->size == origin.size)
            return hadValue;
        *held = origin;
    } else {
        m_origins.Add(origin, name);
    }
    originsChanged();
    return hadValue;
}

std::string ParameterListManager::RecordWithVersion(std::string record, std::string_view version) {
    if (version.empty())
        return record;
    // A record of nothing still says it is one.
    if (record.empty())
        record = kRecordMarker;
    record += kVersionEntry;
    record += version;
    record += ';';
    return record;
}

std::string ParameterListManager::VersionOfRecord(std::string_view record) {
    const std::string marked = ";" + std::string(kVersionEntry);
    const size_t at = record.rfind(marked);
    if (at == std::string_view::npos)
        return {};
    const std::string_view rest = record.substr(at + marked.size());
    return std::string(rest.substr(0, rest.find(';')));
}

ValueOrigin ParameterListManager::OriginOf(std::string_view name) const {
    auto& origins = const_cast<com::Collection<ValueOrigin>&>(m_origins);
    const ValueOrigin* origin = origins.Find(name);
    return origin ? *origin : ValueOrigin{};
}

void ParameterListManager::KeepDeviceBytes(std::string_view name, const std::vector<uint8_t>& bytes) {
    ValueOrigin* held = m_origins.Find(name);
    if (!held || held->kind != ValueOrigin::Read || held->deviceBytes == bytes)
        return;
    held->deviceBytes = bytes;
    originsChanged();
}

void ParameterListManager::StartReading() { m_readNow.emplace(); }

std::vector<std::string>
ParameterListManager::EndReading(const std::vector<std::pair<int16_t, std::string>>& commands) {
    std::vector<std::string> unread;
    if (!m_readNow)
        return unread;
    const auto read = std::exchange(m_readNow, std::nullopt);
    // A name the reading gave as the record keeps it needs no folding; the others are compared
    // folded, the reading's names folded once, when the first of them comes.
    std::optional<std::unordered_set<std::string>> folded;
    const auto wasRead = [&](const std::string& name) {
        if (read->contains(name))
            return true;
        if (!folded) {
            folded.emplace();
            for (const auto& given : *read)
                folded->insert(com::foldCase(given));
        }
        return folded->contains(com::foldCase(name));
    };
    const auto carried = [&](std::string_view name) {
        const auto entry = ReadEntryByName(name);
        if (!entry || !entry->commands())
            return false;
        for (const auto& carrier : *entry->commands())
            if (carrier && std::any_of(commands.begin(), commands.end(), [&](const auto& command) {
                    return command.first == carrier->commandNumber() && command.second == carrier->commandExtension();
                }))
                return true;
        return false;
    };
    // Only the values read before can have been left unread: the record of origins is walked,
    // not the whole data set.
    for (long position = 1; position <= m_origins.Count(); ++position) {
        const std::string& name = m_origins.KeyOf(position);
        if (m_origins.Item(position).kind == ValueOrigin::Read && !wasRead(name) && carried(name))
            unread.push_back(name);
    }
    for (const auto& name : unread)
        m_origins.Remove(name);
    if (!unread.empty())
        originsChanged();
    return unread;
}

void ParameterListManager::ForgetOrigins() {
    if (m_origins.Count() == 0)
        return;
    m_origins.Clear();
    originsChanged();
}

const std::string& ParameterListManager::originRecord() {
    if (m_record)
        return *m_record;
    std::string& record = m_record.emplace(kRecordMarker);
    for (long position = 1; position <= m_origins.Count(); ++position) {
        const ValueOrigin& origin = m_origins.Item(position);
        record += kindLetter(origin.kind);
        record += '|' + std::to_string(static_cast<int>(origin.dataType)) + '|' + std::to_string(origin.size);
        if (!origin.deviceBytes.empty()) {
            record += kBytesMark;
            record += xml::hexEncode(origin.deviceBytes);
        }
        record += '|';
        record += m_origins.KeyOf(position);
        record += ';';
    }
    return record;
}

void ParameterListManager::NoteEntered(std::string_view name) { m_enteredHere.emplace(com::foldCase(name)); }

void ParameterListManager::noteReplacement(std::string_view name, bool internal) {
    if (!m_storing)
        return;
    // A read that brings another value than the one entered makes it the device's again: the entry
    // is no work any more. The answer to the entry's own write brings the same value, which
    // changes nothing here.
    if (*m_storing == ValueOrigin::Read && OriginOf(name).kind == ValueOrigin::Entered)
        m_enteredHere.erase(com::foldCase(name));
    // The DTM's own values keep no origin: one a user gives is work all the same.
    if (internal && *m_storing == ValueOrigin::Entered && !isDtmMark(name))
        m_enteredHere.emplace(com::foldCase(name));
}

std::vector<std::string> ParameterListManager::WorkNames() {
    std::vector<std::string> names;
    for (const auto& folded : m_enteredHere)
        if (const auto entry = ReadEntryByName(folded))
            names.push_back(entry->name());
    return names;
}

std::vector<std::string> ParameterListManager::DeviceReadNames() {
    std::vector<std::string> names;
    for (long position = 1; position <= m_origins.Count(); ++position)
        if (m_origins.Item(position).kind == ValueOrigin::Read &&
            !m_enteredHere.contains(com::foldCase(m_origins.KeyOf(position))))
            names.push_back(m_origins.KeyOf(position));
    return names;
}

std::vector<std::pair<std::string, ValueOrigin>>
ParameterListManager::checkedRecord(std::string_view record, RecordDrops& dropped,
                                    std::unordered_set<std::string>& unrecorded,
                                    const std::function<Variable(std::string_view)>& valueOf) {
    std::vector<std::pair<std::string, ValueOrigin>> entries;
    // Views into the record, which outlives the check: a stored data set is opened often.
    std::unordered_set<std::string_view> named;
    // A record that does not begin as one is damaged; what of it holds up as entries is kept.
    dropped.damaged = !record.starts_with(kRecordMarker);
    std::string_view rest = dropped.damaged ? record : record.substr(kRecordMarker.size());
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        const std::string_view part = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        // The version of the document is no origin.
        if (part.empty() || part.starts_with(kVersionEntry))
            continue;
        std::string why;
        auto entry = entryOf(part, why);
        const std::string_view name = nameOf(part);
        const auto held = name.empty() ? std::nullopt : ReadEntryByName(name);
        const bool known = held && !held->internal() && held->name() == name;
        if (entry && !known)
            why = "a name the data set does not have";
        else if (entry && held->dataType() != entry->second.dataType)
            why = "another data type than the value's";
        else if (entry && named.contains(name))
            why = "a second entry for the name";
        else if (entry)
            why = sizeRefusal(entry->second, valueOf(name));
        if (entry && why.empty()) {
            named.insert(name);
            entries.push_back(std::move(*entry));
        }
        // The value of a faulty entry's name is taken as one of a data set without a record.
        if (!why.empty() && known)
            unrecorded.emplace(name);
        if (!why.empty())
            dropped.note(part, why);
    }
    if (!unrecorded.empty())
        for (const auto& [name, origin] : entries)
            unrecorded.erase(name);
    return entries;
}

void ParameterListManager::RecordDrops::note(std::string_view entry, std::string_view why) {
    // Only the first few are named: a record may hold hundreds of thousands of faulty entries.
    if (named.size() < kNamed)
        named.push_back(std::string(entry) + " (" + std::string(why) + ")");
    ++count;
}

std::string ParameterListManager::RecordDrops::text() const {
    if (count == 0)
        return {};
    std::string text = com::Join(named, "; ");
    if (count > named.size())
        text += "; and " + std::to_string(count - named.size()) + " more";
    return text;
}

ParameterListManager::RecordDrops ParameterListManager::TakeStoredOrigins() {
    originsChanged();
    const std::string record = std::exchange(m_pendingRecord, std::nullopt).value_or(std::string());
    const auto stored = std::exchange(m_storedNames, {});
    m_origins.Clear();
    RecordDrops dropped;
    std::unordered_set<std::string> unrecorded;
    const bool withRecord = !record.empty();
    if (withRecord)
        for (auto& [name, origin] :
             checkedRecord(record, dropped, unrecorded, [this](std::string_view name) -> Variable {
                 const auto parameter = peek(name);
                 return parameter ? parameter->DtmVariable() : nullptr;
             }))
            // A value the data set did not store (read, but not kept) was never stored: no origin.
            if (stored.empty() || stored.contains(name))
                m_origins.Add(origin, name);
    // Of a damaged record only the entries that held up say anything.
    const bool trusted = withRecord && !dropped.damaged;
    if (trusted && unrecorded.empty())
        return dropped;
    // Without a record the data set can tell only what it holds: the mark of no value is none;
    // anything else was read when the data set met its device, and else entered by its user.
    const auto kind = com::CBool(GetValueByName("ZEB_DEVICE_UPLOAD")) ? ValueOrigin::Read : ValueOrigin::Entered;
    walk([&](Entry& entry) {
        if (!entry.isMade() || entry.internal() || (trusted && !unrecorded.contains(entry.name())))
            return;
        const auto variable = required(entry.parameter()).DtmVariable();
        if (!variable || HoldsMarkOfNoValue(variable) || m_origins.Exists(entry.name()))
            return;
        m_origins.Add(ValueOrigin{kind, entry.dataType(), entry.size()}, entry.name());
    });
    return dropped;
}

std::shared_ptr<fdt::DtmVariable> ParameterListManager::OriginRecordVariable() {
    // The origins go with the values they describe; while a stored data set comes in, the record
    // it brought goes on as it came.
    const std::string& record = m_storing || !m_pendingRecord ? originRecord() : *m_pendingRecord;
    // Every save asks for it: an unchanged record is not set again.
    if (m_recordVariable && record == m_recordInVariable)
        return m_recordVariable;
    m_recordInVariable = record;
    if (m_recordVariable)
        SetVariableValue(m_recordVariable, com::Variant(record));
    else
        m_recordVariable = CreateVariable(std::string(kOriginsVariable), fdt::fdt_ascii, com::Variant(record));
    return m_recordVariable;
}

void ParameterListManager::storeWithOrigin(const Variable& variable, std::optional<ValueOrigin::Kind> origin,
                                           bool withDirtyFlag) {
    const OriginScope taking(*this, origin);
    SetValueByNameWithDirtyFlag(variable->name(), variable->descriptor(), GetVariableDataType(variable),
                                GetVariableValue(variable), withDirtyFlag);
}

bool ParameterListManager::holdsAlready(const Variable& variable) {
    const auto parameter = peek(variable->name());
    return parameter && holdsValue(*parameter, GetVariableDataType(variable), GetVariableValue(variable));
}

bool ParameterListManager::HoldsAlready(const Variable& variable) {
    if (!variable)
        return false;
    bool same = false;
    com::resumeNext([&] {
        // A fraction for a whole-number field would compare as the number it rounds to, and a
        // number a single holds only as zero as zero.
        if (IsFractionForWholeNumber(GetVariableValue(variable), GetVariableDataType(variable)) ||
            IsZeroOnlyAsSingle(GetVariableValue(variable), GetVariableDataType(variable)))
            return;
        if (holdsAlready(variable)) {
            same = true;
            return;
        }
        // A document writes every NaN as "NaN" and a date or time to the millisecond.
        const auto type = GetVariableDataType(variable);
        const bool number = type == fdt::fdt_float || type == fdt::fdt_double;
        const bool time = type == fdt::fdt_date || type == fdt::fdt_time || type == fdt::fdt_dateAndTime;
        const std::string& name = variable->name();
        if ((!number && !time) || !ReadVariableByName(name) || GetTypeByName(name) != type)
            return;
        const com::Variant held = GetValueByName(name);
        const com::Variant value = GetVariableValue(variable);
        same = number ? xml::floatingText(com::CDbl(held)) == xml::floatingText(com::CDbl(value))
                      : com::CDate(held).toIso8601Millis() == com::CDate(value).toIso8601Millis();
    });
    return same;
}

ParameterListManager::SenderRecord ParameterListManager::senderRecord(const fdt::DtmVariableList& variables) {
    SenderRecord sender;
    std::optional<std::string> record;
    for (const auto& variable : variables) {
        const std::string& name = required(variable).name();
        if (name == kOriginsVariable)
            record = com::CStr(GetVariableValue(variable));
        else
            sender.given.emplace(name, variable);
    }
    sender.present = record && !record->empty();
    if (!sender.present)
        return sender;
    const auto valueOf = [&sender](std::string_view name) -> Variable {
        const auto found = sender.given.find(name);
        return found != sender.given.end() ? found->second : nullptr;
    };
    for (auto& [name, origin] : checkedRecord(*record, sender.dropped, sender.unrecorded, valueOf))
        sender.recorded.emplace(std::move(name), origin);
    return sender;
}

bool ParameterListManager::isOwnMark(const Variable& variable) {
    if (!HoldsHandedMark(variable))
        return false;
    const auto type = GetVariableDataType(variable);
    const bool number = type != fdt::fdt_hexString && !HoldsNoValue(variable);
    const std::string& name = variable->name();
    if (!number || OriginOf(name).hasValue() || !ReadVariableByName(name))
        return true;
    // Held as none, the data set hands its own placeholder (or no number at all): a number of that
    // shape but another value was put in by someone.
    return HoldsAlready(variable) || !variable->Value() || !variable->Value()->XML_Variant() ||
           !variable->Value()->XML_Variant()->NumberData();
}

bool ParameterListManager::entersNothing(const SenderRecord& sender, const Variable& variable) {
    // The sender had no value there, and its document carries the mark in its place.
    if (sender.givesNoValue(variable->name()) && isOwnMark(variable))
        return true;
    // The device's own values in a document are its sender's device's, never this device's; only
    // a data set that knows no device type yet takes the type a document of it gives (an import
    // checks it first).
    const std::string& name = variable->name();
    if ((name == "MFR_ID" || name == "MFR_DEVICE_TYP") && com::CLng(GetValueByName(name)) == 0)
        return false;
    return RoleOf(name) == VariableRole::Device;
}

ParameterListManager::DocumentIntake ParameterListManager::TakeDocument(const fdt::DtmVariableList& variables,
                                                                       bool withDirtyFlag, Reading reading) {
    started(kManagerPrefix, "TakeDocument");
    DocumentIntake intake;
    SenderRecord sender = senderRecord(variables);
    const auto& given = sender.given;
    const auto& recorded = sender.recorded;
    intake.droppedEntries = sender.dropped;
    // A document with a value the judge refuses is refused whole, naming the value.
    std::unordered_map<std::string, std::string> setAside;
    intake.refused = judgeDocument(variables, reading, setAside);
    if (!intake.refused.empty()) {
        ended(kManagerPrefix, "TakeDocument");
        return intake;
    }
    noteOtherDevice(given, intake);
    startChangedList();
    std::unordered_set<std::string_view> seen;
    for (const auto& variable : variables) {
        const std::string& name = variable->name();
        if (name == kOriginsVariable)
            continue;
        // A second variable of one name would silently win over the first.
        if (!seen.insert(name).second) {
            if (std::find(intake.repeated.begin(), intake.repeated.end(), name) == intake.repeated.end())
                intake.repeated.push_back(name);
            continue;
        }
        // The DTM's marks are its own and its device's word: a sender's marks are of its DTM.
        if (isDtmMark(name))
            continue;
        const auto entry = ReadEntryByName(name);
        if (!entry || entry->internal()) {
            // The DTM's own variables have no origin; one the data set does not have yet (the
            // read-only mode a safety module adds) was chosen by the sender.
            storeWithOrigin(variable, ValueOrigin::Entered, withDirtyFlag);
            continue;
        }
        if (entersNothing(sender, variable))
            continue;
        const ValueOrigin held = OriginOf(name);
        // The device this data set met is the one it is connected to: a copy carries
        // configuration, never identity.
        if (isIdentity(name) && (held.kind == ValueOrigin::Read ||
                                 (name == "ZEB_DEVICE_UPLOAD" && com::CBool(GetValueByName(name)))))
            continue;
        // A value the data set holds already keeps the origin it has here.
        if (held.hasValue() && HoldsAlready(variable))
            continue;
        if (reading == Reading::AsChanges) {
            if (const auto aside = setAside.find(name); aside != setAside.end())
                intake.setAside.push_back(aside->second);
            else
                storeWithOrigin(variable, ValueOrigin::Entered, withDirtyFlag);
            continue;
        }
        // From here on the record either gives the value an origin or does not speak for it.
        const auto found = recorded.find(name);
        const bool byRecord = sender.speaksFor(name);
        // A zero (or a coded byte's -1) the sender's record gives as read or entered is the
        // sender's value; "-/-" and a date that is none are the DTM's own marks, never a value:
        // such a mark replaces no value read or entered, and the user who meant it learns that it
        // was not taken; nor is it taken where no record tells a value from a placeholder.
        if (isOwnMark(variable) && (!byRecord || found == recorded.end() || HoldsNoValue(variable))) {
            if (held.hasValue() || !byRecord) {
                intake.notTaken.push_back(name);
                continue;
            }
            storeWithOrigin(variable, ValueOrigin::None, withDirtyFlag);
            continue;
        }
        if (const auto aside = setAside.find(name); aside != setAside.end()) {
            intake.setAside.push_back(aside->second);
            continue;
        }
        // A value the record gives no origin (in place of the mark its sender handed out) was
        // put in after the document was handed out: it replaces none read or entered here, and
        // the sender learns that it was not taken.
        if (byRecord && found == recorded.end() && held.hasValue()) {
            intake.notTakenOverHeld.push_back(name);
            continue;
        }
        if (!byRecord || found == recorded.end()) {
            // Someone chose the value. The clock goes on only as a record gives it.
            storeWithOrigin(variable, isClock(name) ? ValueOrigin::None : ValueOrigin::Entered, withDirtyFlag);
            continue;
        }
        const auto kind = isClock(name) ? found->second.kind : ValueOrigin::Entered;
        storeWithOrigin(variable, kind, withDirtyFlag);
        // The value is of the shape it had for its sender: under other definitions here it is
        // converted or kept aside as a stored one is.
        ValueOrigin* origin = m_origins.Find(name);
        if (!origin) {
            m_origins.Add(ValueOrigin{kind, found->second.dataType, found->second.size}, name);
        } else {
            origin->dataType = found->second.dataType;
            origin->size = found->second.size;
        }
        originsChanged();
    }
    InformClients();
    ended(kManagerPrefix, "TakeDocument");
    return intake;
}

std::string ParameterListManager::DocumentRefusal(const fdt::DtmVariableList& variables, Reading reading) {
    std::unordered_map<std::string, std::string> setAside;
    return judgeDocument(variables, reading, setAside);
}

std::string ParameterListManager::judgeDocument(const fdt::DtmVariableList& variables, Reading reading,
                                                std::unordered_map<std::string, std::string>& setAside) {
    std::string_view record;
    std::string recordText;
    for (const auto& variable : variables)
        if (variable && variable->name() == kOriginsVariable)
            record = recordText = com::CStr(GetVariableValue(variable));
    // The origins the record gives values of the data type they have here.
    std::unordered_map<std::string_view, ValueOrigin> sizes;
    // The values the record gives an origin: a mark of no value among them is the sender's value.
    std::unordered_set<std::string_view> recorded;
    // The values the record gives as read: the sender's device gave them.
    std::unordered_set<std::string_view> read;
    if (record.starts_with(kRecordMarker))
        record.remove_prefix(kRecordMarker.size());
    while (!record.empty()) {
        const size_t end = record.find(';');
        const std::string_view part = record.substr(0, end);
        record = end == std::string_view::npos ? std::string_view{} : record.substr(end + 1);
        std::string why;
        const auto entry = part.empty() ? std::nullopt : entryOf(part, why);
        const auto held = entry ? ReadEntryByName(entry->first) : std::nullopt;
        if (held && held->dataType() == entry->second.dataType)
            recorded.insert(nameOf(part));
        if (held && held->dataType() == entry->second.dataType && entry->second.kind == ValueOrigin::Read)
            read.insert(nameOf(part));
        if (held && entry->second.size > 0 && held->dataType() == entry->second.dataType)
            sizes.emplace(nameOf(part), entry->second);
    }
    // One variable given twice with two values: which one the sender meant nobody can tell.
    std::unordered_map<std::string_view, Variable> given;
    for (const auto& variable : variables) {
        if (!variable || variable->name() == kOriginsVariable)
            continue;
        const auto [first, isNew] = given.emplace(variable->name(), variable);
        if (isNew)
            continue;
        const std::string one = com::CStr(GetVariableValue(first->second));
        const std::string other = com::CStr(GetVariableValue(variable));
        if (GetVariableDataType(first->second) != GetVariableDataType(variable) || one != other)
            return variable->name() + ": The document gives it twice, as " + one + " and as " + other + ".";
    }
    const SenderRecord sender = senderRecord(variables);
    for (const auto& variable : variables) {
        if (!variable || variable->name() == kOriginsVariable)
            continue;
        // A text where a number belongs is no value of the variable at all.
        if (std::string why = textForNumberRefusal(variable); !why.empty())
            return why;
        // What enters nothing is judged by nothing: the sender's mark or a device's own value, and
        // a value its sender held none of, which replaces none held here.
        if (const auto entry = ReadEntryByName(variable->name());
            entry && !entry->internal() &&
            (entersNothing(sender, variable) ||
             (sender.givesNoValue(variable->name()) && OriginOf(variable->name()).hasValue())))
            continue;
        // A value held already changes nothing, unless it is held without an origin: taken, it
        // would gain one.
        if (HoldsAlready(variable) && OriginOf(variable->name()).hasValue())
            continue;
        // A mark of no value the record gives no origin is taken as none, never as a value; "-/-"
        // and a date that is none are never values. A variable the data set lacks is taken as given.
        // Read as the sender's changes, every value is one.
        const bool markIsValue = reading == Reading::AsChanges || !ReadEntryByName(variable->name()).has_value() ||
                                 (recorded.contains(variable->name()) && !HoldsNoValue(variable));
        if (!markIsValue && isOwnMark(variable))
            continue;
        // An entry that cannot hold its value is dropped as the document enters: the value is
        // judged as one of this data set.
        const auto found = sizes.find(variable->name());
        const bool bySender = found != sizes.end() && sizeRefusal(found->second, variable).empty();
        // A value the device cannot hold is not taken, whatever it is; the rest of the document is.
        if (std::string why = RevisionRefusal(variable->name()); !why.empty()) {
            setAside.emplace(variable->name(), std::move(why));
            continue;
        }
        std::string refusal =
            judged(variable, bySender ? std::optional(found->second.size) : std::nullopt, markIsValue);
        if (refusal.empty())
            continue;
        // The sender's device gave it and its field carries it: it is no user's mistake, only a
        // value this DTM cannot take.
        if (read.contains(variable->name()) && refusal == MeaningRefusal(variable)) {
            setAside.emplace(variable->name(), std::move(refusal));
            continue;
        }
        return refusal;
    }
    return {};
}

void ParameterListManager::noteOtherDevice(const std::unordered_map<std::string_view, Variable>& given,
                                           DocumentIntake& intake) {
    std::string other;
    std::string own;
    bool differs = false;
    bool anyDevice = false;
    for (const std::string_view name : kDeviceNames) {
        const auto found = given.find(name);
        // The device read, or, before it was ever read, the device type this DTM was made for.
        if (found == given.end() || !OriginOf(name).hasValue())
            continue;
        const std::string theirs = com::CStr(GetVariableValue(found->second));
        const std::string ours = com::CStr(GetValueByName(name));
        // A data set that knows no device type yet takes the document's, and says so.
        if (OriginOf(name).kind != ValueOrigin::Read && com::CLng(GetValueByName(name)) == 0) {
            if (!HoldsMarkOfNoValue(found->second))
                intake.typeTaken += (intake.typeTaken.empty() ? "" : ", ") + std::string(name) + " " + theirs;
            continue;
        }
        // A new DTM's zeros name no device.
        anyDevice = anyDevice || !HoldsMarkOfNoValue(found->second);
        const bool another = !HoldsAlready(found->second);
        differs = differs || another;
        intake.otherType = intake.otherType || (another && name != kDeviceIdName);
        const std::string separator = other.empty() ? "" : ", ";
        other += separator + std::string(name) + " " + theirs;
        own += separator + std::string(name) + " " + ours;
    }
    if (differs && anyDevice) {
        intake.otherIdentity = std::move(other);
        intake.ownIdentity = std::move(own);
    } else {
        intake.otherType = false;
    }
}

std::vector<ParameterListManager::OtherShape>
ParameterListManager::ValuesOfOtherShape(const std::function<std::optional<ValueShape>(std::string_view)>& shapeOf) {
    std::vector<OtherShape> found;
    for (long position = 1; position <= m_origins.Count(); ++position) {
        const ValueOrigin& origin = m_origins.Item(position);
        const std::string& name = m_origins.KeyOf(position);
        const auto now = shapeOf(name);
        if (now && !origin.fits(*now))
            found.push_back({name, origin.shape(), *now});
    }
    return found;
}

void ParameterListManager::TakeShape(std::string_view name, const com::Variant& value, const ValueShape& shape) {
    ValueOrigin* origin = m_origins.Find(name);
    const auto parameter = find(name);
    if (!origin || !parameter)
        return;
    startChangedList();
    originsChanged();
    // Stored even when it equals the value held under the other type: the type is what changes.
    storeValue(parameter, name, shape.dataType, value, false);
    origin->dataType = shape.dataType;
    origin->size = shape.size;
    originsChanged();
    InformClients();
}

} // namespace PandevDtm
