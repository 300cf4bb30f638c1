#include "core/hart/detail/RequestPacking.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/StorableValue.h"
#include "core/hart/FieldSize.h"
#include "core/hart/detail/FieldCharacterSet.h"
#include "core/hart/detail/JoinKey.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "plinth/ByteConverter.h"
#include "plinth/TimeConverter.h"

#include <algorithm>
#include <cmath>

namespace PandevDtm::detail {

namespace {

constexpr const char* kSource = "CommandGenerator";

template <class T>
T& required(const std::shared_ptr<T>& object) {
    if (!object)
        com::raise(com::err::ObjectNotSet, kSource);
    return *object;
}

const fdt::Variant& variantOf(const std::shared_ptr<fdt::DtmVariable>& variable) {
    return required(required(required(variable).Value()).XML_Variant());
}

// Big-endian over the whole field, 0 to the most its bytes hold (65535 in two, 16777215 in three):
// a number read past the sign bit goes back as the bytes it came in.
void writeUnsigned(Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
    converters.bytes.WriteUnsigned(data, position, numberOf(field.variable), field.length);
}

[[noreturn]] void refuse(const std::string& why) { com::raise(com::err::Overflow, kSource, why); }

// A date or time that holds no date has no bytes of its own: today's date in its place would be
// written into the device as if it had been given. Whether a text was read or entered is the
// write rule's to say: "-/-" entered is that text.
void refuseNeverRead(const std::shared_ptr<fdt::DtmVariable>& variable) {
    if (HoldsNoTime(variable))
        refuse("The value was never read from the device nor entered: there is no value to write.");
}

// The code of one character in the field's character set. A character without one is refused:
// sent as "?", the device would hold another text than the one written.
char characterCode(std::string_view character, CharacterSet set, TextSource source) {
    if (const auto code = codeOf(character, set, source))
        return *code;
    refuse("The character " + characterName(character) + " has no code in the device's character set (" +
           characterSetName(set) + ").");
}

// The text as the field's codes, one byte a character; blanks beyond the field are let go, any
// other character there is refused rather than cut.
std::string fieldCodes(std::string_view text, const RequestField& field) {
    const CharacterSet set = characterSetOf(field.name);
    const TextSource source = field.sentByDevice ? TextSource::Read : TextSource::Entered;
    std::string codes;
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = com::utf8CharacterLength(text, i);
        codes += characterCode(text.substr(i, length), set, source);
        i += length;
    }
    const size_t used = codes.find_last_not_of(' ') + 1;
    if (static_cast<int32_t>(used) > field.length)
        refuse("The text \"" + std::string(text) + "\" has " + std::to_string(codes.size()) +
               " characters; its field holds " + std::to_string(field.length) + ".");
    codes.resize(std::min(codes.size(), static_cast<size_t>(field.length)));
    return codes;
}

// The bytes the device sent the text in, while the variable holds the text they read as: the text
// goes back in them, padding and all. Nothing for a text entered, one read before its bytes were
// kept, or one whose bytes no longer read as it.
const Bytes* keptBytes(const RequestField& field, const plinth::ByteConverter& converter) {
    const Bytes* bytes = field.deviceBytes;
    if (!bytes || bytes->empty() || static_cast<int64_t>(bytes->size()) != field.length)
        return nullptr;
    const std::string read =
        field.dataType == fdt::fdt_packedAscii
            ? converter.ReadPackedAscii(*bytes, 0, field.length * 4 / 3)
            : textOfCodes(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                          characterSetOf(field.name));
    if (!ValuesEqual(com::Variant(read), GetVariableValue(field.variable), field.dataType))
        return nullptr;
    return bytes;
}

void writeKeptBytes(Bytes& data, int32_t position, const Bytes& bytes) {
    if (position < 0 || static_cast<std::size_t>(position) + bytes.size() > data.size())
        com::raise(com::err::SubscriptOutOfRange, kSource);
    std::copy(bytes.begin(), bytes.end(), data.begin() + position);
}

void writeAscii(Bytes& data, int32_t position, const RequestField& field) {
    const std::string codes = fieldCodes(com::CStr(GetVariableValue(field.variable)), field);
    if (position < 0 || static_cast<std::size_t>(position) + codes.size() > data.size())
        com::raise(com::err::SubscriptOutOfRange, kSource);
    std::copy(codes.begin(), codes.end(), data.begin() + position);
}

void writeHexString(Bytes& data, int32_t position, const RequestField& field) {
    const com::Variant value = GetVariableValue(field.variable);
    const auto& bytes = value.bytes();
    if (field.name == kKeyValue)
        RegisterKeyValue(bytes);
    const auto count = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(std::max(field.length, 0)));
    if (static_cast<std::size_t>(position) + count > data.size())
        com::raise(com::err::SubscriptOutOfRange, kSource);
    std::copy_n(bytes.begin(), count, data.begin() + position);
}

using JudgedFieldWriter = void (*)(Bytes&, int32_t, const RequestField&, const Converters&);

// How a field of the data type is written, by the table of data types, with the value its
// definition takes; nothing for a type without a rule.
JudgedFieldWriter judgedFieldWriter(fdt::Fdt_dataType dataType) {
    switch (dataType) {
    case fdt::fdt_byte:
        return [](Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
            const uint8_t value = com::CByte(GetVariableValue(field.variable));
            converters.bytes.WriteUnsigned(data, position, value, 1);
        };
    case fdt::fdt_float:
        // A value the device sent, NaN and infinity included, goes back as its own bytes; no other
        // NaN or infinity passed the judge.
        return [](Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
            converters.bytes.WriteSingle(data, position, com::CDbl(GetVariableValue(field.variable)));
        };
    case fdt::fdt_unsigned: return writeUnsigned;
    case fdt::fdt_ascii:
        return [](Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
            if (const Bytes* kept = keptBytes(field, converters.bytes))
                writeKeptBytes(data, position, *kept);
            else
                writeAscii(data, position, field);
        };
    case fdt::fdt_packedAscii:
        return [](Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
            if (const Bytes* kept = keptBytes(field, converters.bytes))
                writeKeptBytes(data, position, *kept);
            else
                converters.bytes.WritePackedAscii(data, position, com::CStr(GetVariableValue(field.variable)),
                                                  field.length);
        };
    case fdt::fdt_hexString:
        return [](Bytes& data, int32_t position, const RequestField& field, const Converters&) {
            writeHexString(data, position, field);
        };
    case fdt::fdt_date:
        return [](Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
            converters.bytes.WriteDate(data, position, PackDate(field.variable));
        };
    case fdt::fdt_time:
        return [](Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
            refuseNeverRead(field.variable);
            // The time of day to the tick, as it was read; a date and time goes with its time alone.
            converters.time.WriteTimeOfDay(data, position,
                                           com::CDate(GetVariableValue(field.variable)).timePart().value());
        };
    default: return nullptr;
    }
}

// A field of a data type without a rule is refused whatever its value: zeros in its place would
// reach the device as a value nobody gave.
[[noreturn]] void refuseWithoutRule(fdt::Fdt_dataType dataType) {
    const std::string type(fdt::DataTypeToText(dataType));
    if (type.empty())
        refuse("A field without a data type has no bytes the command could carry.");
    const bool vowel = type.find_first_of("aeiou") == 0;
    refuse(std::string(vowel ? "An " : "A ") + type + " field has no bytes the command could carry.");
}

} // namespace

double numberOf(const std::shared_ptr<fdt::DtmVariable>& variable) {
    return required(variantOf(variable).NumberData()).number();
}

FieldLayout layoutOf(const std::shared_ptr<fdt::DtmVariable>& parameter) {
    const auto& variant = variantOf(parameter);
    return {parameter->name(), variant.dataType(), variant.byteLength()};
}

void refuseImpossibleSize(const FieldLayout& layout) {
    if (std::string why = FieldSizeRefusal(layout.dataType, layout.length); !why.empty())
        refuse(why);
}

int32_t totalLength(const fdt::DtmVariableList& parameters) {
    int32_t total = 0;
    for (const auto& parameter : parameters)
        total += layoutOf(parameter).length;
    if (total < 0)
        com::raise(com::err::Overflow, kSource, "The request fields have a negative length");
    return total;
}

void writeConstant(Bytes& data, int32_t position, std::string_view name) {
    const uint8_t value = ConstantByteValue(name);
    if (position < 0 || static_cast<std::size_t>(position) >= data.size())
        com::raise(com::err::SubscriptOutOfRange, kSource);
    data[static_cast<std::size_t>(position)] = value;
}

const std::shared_ptr<fdt::DtmVariable>& collectedVariable(const fdt::DtmVariableList& variables,
                                                           const std::string& name) {
    const auto& variable = variables.Item(name);
    required(variable);
    return variable;
}

void writeStandardField(Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
    const JudgedFieldWriter write = judgedFieldWriter(field.dataType);
    if (!write)
        refuseWithoutRule(field.dataType);
    // The last line: a value outside its field's definition is never packed, whatever brought it
    // and whatever type it declares; one that converts exactly goes as the field's own value.
    const FieldValue judged = ValueForField(field.variable, field.dataType, field.length, field.sentByDevice);
    if (!judged.refusal.empty())
        refuse(judged.refusal);
    write(data, position,
          RequestField{field.name, field.dataType, field.length, judged.variable, field.sentByDevice, field.deviceBytes},
          converters);
}

// Bytes that are no calendar date ride in the time of day of the day before HART's first date,
// one millisecond a step: the 24 bits need less than five hours, and the data set keeps
// milliseconds.
constexpr double kMsPerDay = 86400000.0;

com::Date NoCalendarDate(int32_t packedDate) { return com::Date(static_cast<double>(packedDate) / kMsPerDay); }

int32_t PackDate(const std::shared_ptr<fdt::DtmVariable>& variable) {
    refuseNeverRead(variable);
    const com::Date date = com::CDate(GetVariableValue(variable));
    if (date.value() >= 0 && date.value() < 1)
        return static_cast<int32_t>(std::lround(date.value() * kMsPerDay));
    if (const std::string refusal = HartDateRefusal(date); !refusal.empty())
        refuse(refusal);
    const com::DateParts parts = date.parts();
    return (parts.year - 1900) * 65536 + parts.month * 256 + parts.day;
}

} // namespace PandevDtm::detail
