// Where the values came from: noted as they are stored, kept through save, load, export and import.
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"

#include "core/device/DTMVariableAccess.h"

#include "com/Conversions.h"
#include "com/Strings.h"

#include <charconv>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace PandevDtm {

namespace {

// "o1;" and then one "<r|e>|<data type>|<size>|<name>;" per value read or entered. The marker
// tells a data set without origins from one stored before values had origins.
constexpr std::string_view kRecordMarker = "o1;";

char kindLetter(ValueOrigin::Kind kind) { return kind == ValueOrigin::Read ? 'r' : 'e'; }

// One entry of the record; nothing when it cannot be read.
std::optional<std::pair<std::string, ValueOrigin>> entryOf(std::string_view text) {
    const auto field = [&text]() {
        const size_t bar = text.find('|');
        std::string_view head = text.substr(0, bar);
        text = bar == std::string_view::npos ? std::string_view{} : text.substr(bar + 1);
        return head;
    };
    const std::string_view kind = field();
    const std::string_view type = field();
    const std::string_view size = field();
    if (kind.size() != 1 || (kind[0] != 'r' && kind[0] != 'e') || text.empty())
        return std::nullopt;
    int typeNumber = 0;
    int32_t sizeNumber = 0;
    if (std::from_chars(type.data(), type.data() + type.size(), typeNumber).ec != std::errc{} ||
        std::from_chars(size.data(), size.data() + size.size(), sizeNumber).ec != std::errc{})
        return std::nullopt;
    return std::pair{std::string(text),
                     ValueOrigin{kind[0] == 'r' ? ValueOrigin::Read : ValueOrigin::Entered,
                                 static_cast<fdt::Fdt_dataType>(typeNumber), sizeNumber}};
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
            m_record.reset();
        }
        return;
    }
    const auto entry = ReadEntryByName(name);
    const ValueOrigin origin{*m_storing, dataType, entry ? entry->size() : 0};
    if (ValueOrigin* held = m_origins.Find(name)) {
        // A device read again gives every value the origin it had: the record stays as it is.
        if (held->kind == origin.kind && held->dataType == origin.dataType && held->size == origin.size)
            return;
        *held = origin;
    } else {
        m_origins.Add(origin, name);
    }
    m_record.reset();
}

ValueOrigin ParameterListManager::OriginOf(std::string_view name) const {
    auto& origins = const_cast<com::Collection<ValueOrigin>&>(m_origins);
    const ValueOrigin* origin = origins.Find(name);
    return origin ? *origin : ValueOrigin{};
}

const std::string& ParameterListManager::originRecord() {
    if (m_record)
        return *m_record;
    std::string& record = m_record.emplace(kRecordMarker);
    for (long position = 1; position <= m_origins.Count(); ++position) {
        const ValueOrigin& origin = m_origins.Item(position);
        record += kindLetter(origin.kind);
        record += '|' + std::to_string(static_cast<int>(origin.dataType)) + '|' + std::to_string(origin.size) + '|';
        record += m_origins.KeyOf(position);
        record += ';';
    }
    return record;
}

void ParameterListManager::TakeStoredOrigins() {
    m_record.reset();
    const std::string record = std::exchange(m_pendingRecord, std::nullopt).value_or(std::string());
    m_origins.Clear();
    if (record.starts_with(kRecordMarker)) {
        for (const auto& part : com::Split(record.substr(kRecordMarker.size()), ";")) {
            auto entry = entryOf(part);
            if (entry && !m_origins.Exists(entry->first))
                m_origins.Add(entry->second, entry->first);
        }
        return;
    }
    // Stored before values had origins: what it holds was read or entered, but its placeholders.
    walk([&](Entry& entry) {
        if (!entry.isMade() || entry.internal())
            return;
        const auto variable = required(entry.parameter()).DtmVariable();
        if (!variable || HoldsNoValue(variable) || m_origins.Exists(entry.name()))
            return;
        m_origins.Add(ValueOrigin{ValueOrigin::Read, entry.dataType(), entry.size()}, entry.name());
    });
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

void ParameterListManager::TakeDocumentOrigins(const fdt::DtmVariableList& variables) {
    if (!m_storing)
        return;
    m_record.reset();
    // A document handed back with the record it was handed out with gives back no value where the
    // data set held none: a frame's round trip turns no placeholder into an entered value.
    const std::optional<std::string> record = std::exchange(m_pendingRecord, std::nullopt);
    std::unordered_map<std::string, ValueOrigin> recorded;
    if (record && record->starts_with(kRecordMarker))
        for (const auto& part : com::Split(record->substr(kRecordMarker.size()), ";"))
            if (auto entry = entryOf(part))
                recorded.emplace(std::move(entry->first), entry->second);
    for (const auto& variable : variables) {
        if (!variable)
            continue;
        const std::string& name = variable->name();
        if (name == kOriginsVariable)
            continue;
        // The mark of no value under a record that gives it none is another DTM's placeholder,
        // not a text someone entered, though it changed what this data set held.
        if (record && HoldsNoValue(variable) && !recorded.contains(name)) {
            if (m_origins.Exists(name))
                m_origins.Remove(name);
            continue;
        }
        if (m_origins.Exists(name))
            continue;
        const auto entry = ReadEntryByName(name);
        if (!entry || entry->internal())
            continue;
        if (record) {
            if (const auto found = recorded.find(name); found != recorded.end())
                m_origins.Add(found->second, name);
        } else if (!HoldsNoValue(variable)) {
            m_origins.Add(ValueOrigin{ValueOrigin::Entered, entry->dataType(), entry->size()}, name);
        }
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
    m_record.reset();
    // Stored even when it equals the value held under the other type: the type is what changes.
    storeValue(parameter, name, shape.dataType, value, false);
    origin->dataType = shape.dataType;
    origin->size = shape.size;
    InformClients();
}

} // namespace PandevDtm
