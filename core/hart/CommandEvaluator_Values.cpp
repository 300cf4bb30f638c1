// The values the data bytes of a response carry, field by field.
#include "core/hart/CommandEvaluator.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"
#include "core/dtm/PandevTools.h"
#include "core/hart/detail/FieldCharacterSet.h"
#include "core/hart/detail/JoinKey.h"
#include "core/hart/detail/RequestPacking.h"
#include "core/hart/detail/TraceStep.h"

#include "CommandArgs/CXML_Parameter.h"
#include "PandevCommand/CXML_Response.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "plinth/ByteConverter.h"
#include "plinth/TimeConverter.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace PandevDtm {

namespace {

constexpr std::string_view kCommandEvaluatorValuesClassName = "CommandEvaluator";
// The answer of an extended command (numbered above 255) starts with the two bytes of its number:
// whichever list its values go to, and whichever command a field's entry names first.
constexpr int16_t kLastCommandWithoutNumber = 255;
constexpr int32_t kExtendedNumberBytes = 2;

int32_t firstFieldPosition(int16_t commandNumber) {
    return commandNumber > kLastCommandWithoutNumber ? kExtendedNumberBytes : 0;
}
constexpr std::string_view kZeroDate = "0- 0- 1900";
constexpr std::string_view kUnsetClockDate = "1-1-1950";

uint8_t byteAt(const CommandEvaluator::Bytes& data, int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= data.size())
        com::raise(com::err::SubscriptOutOfRange, std::string(kCommandEvaluatorValuesClassName));
    return data[static_cast<std::size_t>(index)];
}

// The field's bytes; none when the field runs beyond the data.
std::string_view fieldCodes(const CommandEvaluator::Bytes& data, int32_t position, int32_t length) {
    if (position < 0 || length < 0 || static_cast<std::size_t>(position) + static_cast<std::size_t>(length) > data.size())
        return {};
    return {reinterpret_cast<const char*>(data.data()) + position, static_cast<std::size_t>(length)};
}

std::string unpaddedKey(const CommandEvaluator::Bytes& data, int32_t position, int32_t length) {
    if (position < 0 || length < 0 || static_cast<std::size_t>(position + length) > data.size())
        com::raise(com::err::SubscriptOutOfRange, std::string(kCommandEvaluatorValuesClassName));
    const auto first = data.begin() + position;
    detail::RegisterKeyValue(std::vector<uint8_t>(first, first + length));
    return detail::UnpaddedHex(data.data() + position, static_cast<std::size_t>(length));
}

// The characters a packed field holds whole: four in three bytes, and no bits of the next field
// (2 bytes hold 2, 5 hold 6, 8 hold 10).
int32_t packedCharacters(int32_t bytes) { return std::max(bytes, 0) * 4 / 3; }

std::string dateText(const plinth::ByteConverter& converter, const CommandEvaluator::Bytes& data, int32_t position,
                     std::string_view name) {
    std::string text = converter.ReadDate(data, position, 0);
    // A clock that was never set reads as its first day.
    if (com::Trim(text) == kZeroDate && (name == "DATE_CLOCK_LAST_SET" || name == "CURRENT_DATE"))
        return std::string(kUnsetClockDate);
    return text;
}

// A calendar date as its text; three bytes that are no calendar date (a device that never set its
// date sends zeros) as the date that stands for them, which packs back into the same bytes: today's
// date in their place would be written into the device.
com::Variant dateValue(const plinth::ByteConverter& converter, const CommandEvaluator::Bytes& data, int32_t position,
                       std::string_view name) {
    std::string text = dateText(converter, data, position, name);
    // Only a date that is none reads with blanks in it.
    if (text.find(' ') == std::string::npos)
        return com::Variant(std::move(text));
    const auto day = static_cast<int32_t>(byteAt(data, position));
    const auto month = static_cast<int32_t>(byteAt(data, position + 1));
    const auto year = static_cast<int32_t>(byteAt(data, position + 2));
    return com::Variant(detail::NoCalendarDate(year * 65536 + month * 256 + day));
}

// The time of day to the device's tick (1/32 ms), so written back unchanged it carries the bytes read:
// whole seconds would set the device's clock back by their fraction.
com::Variant timeValue(const plinth::TimeConverter& converter, const CommandEvaluator::Bytes& data, int32_t position) {
    return com::Variant(com::Date(converter.ReadTimeOfDay(data, position)));
}

// The fewest data bytes, each ending at a field's end, that the answers of the universal commands
// whose layout grows with the revision or with what is asked may carry: the identity of revision 5,
// the primary variable alone, the range without the analog channel flags, a flag reset without
// the counter. Commands absent take the whole layout.
std::optional<std::size_t> earlyEndAllowed(int16_t commandNumber) {
    static constexpr std::pair<int16_t, std::size_t> kFewest[] = {{0, 12}, {3, 9}, {15, 17}, {38, 0}};
    for (const auto& [number, fewest] : kFewest)
        if (number == commandNumber)
            return fewest;
    return std::nullopt;
}

// The additional status takes whatever the device sends.
bool takesWhatComes(int16_t commandNumber) { return commandNumber == 48; }

// The device variables come in whole slots after the extended status, the time stamp after them
// from revision 7 on: a device with fewer slots than asked ends its answer at a slot's end. An
// answer ending inside a slot, or holding none, was cut short.
constexpr int16_t kDeviceVariablesCommand = 9;
bool holdsWholeSlots(std::size_t size) {
    constexpr std::size_t kStatusBytes = 1;
    constexpr std::size_t kSlotBytes = 8;
    constexpr std::size_t kTimeStampBytes = 4;
    if (size < kStatusBytes + kSlotBytes)
        return false;
    const std::size_t rest = (size - kStatusBytes) % kSlotBytes;
    return rest == 0 || rest == kTimeStampBytes;
}

} // namespace

std::optional<int32_t>
CommandEvaluator::ShortAnswerLength(int16_t commandNumber, const Bytes& data,
                                    const std::shared_ptr<PandevCommand::CXML_Response>& response) const {
    if (!response || takesWhatComes(commandNumber))
        return std::nullopt;
    std::vector<std::size_t> fieldEnds;
    auto position = static_cast<std::size_t>(firstFieldPosition(commandNumber));
    // A field the list does not know ends the layout there, as it ends the decoding. The fields
    // are read, not made: only a value that comes makes its variable.
    com::resumeNext([&] {
        auto& list = com::objectOf(m_targetParameterList, kCommandEvaluatorValuesClassName);
        for (const auto& field : *com::objectOf(response, kCommandEvaluatorValuesClassName).ParameterName()) {
            const std::string& name = com::objectOf(field, kCommandEvaluatorValuesClassName).name();
            if (IsConstantName(name)) {
                fieldEnds.push_back(++position);
                continue;
            }
            const auto entry = list.ReadEntryByName(name);
            if (!entry)
                return;
            if (entry->dataType() == fdt::fdt_hexString)
                return;
            position += static_cast<std::size_t>(std::max<int32_t>(entry->size(), 0));
            fieldEnds.push_back(position);
        }
    });
    if (data.size() >= position)
        return std::nullopt;
    if (commandNumber == kDeviceVariablesCommand)
        return holdsWholeSlots(data.size()) ? std::nullopt : std::optional<int32_t>(static_cast<int32_t>(position));
    const bool atFieldEnd =
        data.empty() || std::find(fieldEnds.begin(), fieldEnds.end(), data.size()) != fieldEnds.end();
    const auto fewest = earlyEndAllowed(commandNumber);
    if (atFieldEnd && fewest && data.size() >= *fewest)
        return std::nullopt;
    return static_cast<int32_t>(position);
}

std::shared_ptr<fdt::DtmVariableList>
CommandEvaluator::GetValuesFromBytes(const Bytes& data, const std::shared_ptr<PandevCommand::CXML_Response>& response,
                                     int16_t commandNumber) {
    detail::traceStep(kCommandEvaluatorValuesClassName, "GetValuesFromBytes", " started");
    auto values = std::make_shared<fdt::DtmVariableList>();
    m_lastTextBytes.clear();
    // A field that fails ends the decoding; what was decoded so far stands.
    com::resumeNext([&] {
        const plinth::TimeConverter time;
        auto& list = com::objectOf(m_targetParameterList, kCommandEvaluatorValuesClassName);
        int32_t position = firstFieldPosition(commandNumber);
        for (const auto& field : *com::objectOf(response, kCommandEvaluatorValuesClassName).ParameterName()) {
            const std::string& name = com::objectOf(field, kCommandEvaluatorValuesClassName).name();
            if (IsConstantName(name)) {
                ++position;
                continue;
            }
            // Read, not made: the values decoded here are variables of their own.
            const auto entry = list.ReadEntryByName(name);
            if (!entry)
                return;
            const Field layout{name, entry->dataType(), entry->size()};
            const bool fits =
                static_cast<std::size_t>(position) + static_cast<std::size_t>(std::max(layout.length, 0)) <=
                data.size();
            if (fits || layout.dataType == fdt::fdt_hexString) {
                if (auto variable = decodeField(data, position, layout, time))
                    values->Add(std::move(variable));
                // A text goes back in the bytes it came in, which its text does not always tell:
                // the padding, bits of packed ASCII beyond its last character.
                if (layout.dataType == fdt::fdt_ascii || layout.dataType == fdt::fdt_packedAscii) {
                    const auto first = data.begin() + position;
                    m_lastTextBytes.emplace_back(name, Bytes(first, first + layout.length));
                }
            }
            position += layout.length;
        }
    });
    detail::traceStep(kCommandEvaluatorValuesClassName, "GetValuesFromBytes", " ended");
    return values;
}

std::shared_ptr<fdt::DtmVariable> CommandEvaluator::decodeField(const Bytes& data, int32_t& position,
                                                                const Field& field,
                                                                const plinth::TimeConverter& time) const {
    const auto& converter = com::objectOf(m_byteConverter, kCommandEvaluatorValuesClassName);
    switch (field.dataType) {
    case fdt::fdt_byte: return CreateVariable(field.name, field.dataType, com::Variant(byteAt(data, position)));
    case fdt::fdt_float: return decodeFloat(data, position, field);
    case fdt::fdt_unsigned: return decodeUnsigned(data, position, field, converter);
    case fdt::fdt_ascii: {
        // Read in the character set the field is written in, every byte, so that it goes back as
        // it came: a blank, a national character or a code without a character is the device's
        // text, never a sign that the field holds none.
        std::string text =
            detail::textOfCodes(fieldCodes(data, position, field.length), detail::characterSetOf(field.name));
        return CreateVariable(field.name, field.dataType, com::Variant(std::move(text)));
    }
    case fdt::fdt_packedAscii:
        return CreateVariable(field.name, field.dataType,
                              com::Variant(converter.ReadPackedAscii(data, position, packedCharacters(field.length))));
    case fdt::fdt_hexString:
        // The join key becomes text, which a hex-string variable cannot hold.
        if (field.name == detail::kKeyValue)
            return CreateVariable(field.name, fdt::fdt_ascii, com::Variant(unpaddedKey(data, position, field.length)));
        return CreateVariable(field.name, field.dataType, com::Variant(data));
    case fdt::fdt_date:
        return CreateVariable(field.name, field.dataType, dateValue(converter, data, position, field.name));
    case fdt::fdt_time: return CreateVariable(field.name, field.dataType, timeValue(time, data, position));
    default: return nullptr;
    }
}

std::shared_ptr<fdt::DtmVariable> CommandEvaluator::decodeFloat(const Bytes& data, int32_t position,
                                                                const Field& field) const {
    std::string text = com::objectOf(m_byteConverter, kCommandEvaluatorValuesClassName).ReadFloat(data, position);
    if (!isSpecialNumberText(text))
        return CreateVariable(field.name, field.dataType, com::Variant(std::move(text)));
    // A float keeps its type and holds the NaN or infinity bit for bit as sent ("not used" is a
    // NaN): a text in its place would make the variable text for every later answer, and a number
    // in its place would be taken for one the device sent.
    return CreateVariable(field.name, field.dataType, com::Variant(com::objectOf(m_byteConverter, kCommandEvaluatorValuesClassName).ReadSingle(data, position)));
}

std::shared_ptr<fdt::DtmVariable> CommandEvaluator::decodeUnsigned(const Bytes& data, int32_t& position,
                                                                   const Field& field,
                                                                   const plinth::ByteConverter& bytes) {
    if (field.length == 2 && field.name == "COUNTRY_CODE") {
        // The two letters as their decimal codes: "D" (68) and "E" (69) read as 6869.
        const std::string digits = std::to_string(byteAt(data, position)) + std::to_string(byteAt(data, position + 1));
        const int16_t code = com::CInt(com::Variant(digits));
        return CreateVariable(field.name, field.dataType, com::Variant(code));
    }
    // Big-endian over the whole field, 0 to the most its bytes hold: a value past the sign bit
    // (a network id of 40000, a counter of 65535) is the number the device sent, never a negative
    // one, so the data set, the pages, the documents and a write back all carry it.
    const auto value = static_cast<double>(bytes.ReadUnsigned(data, position, field.length));
    return CreateVariable(field.name, field.dataType, com::Variant(value));
}

} // namespace PandevDtm
