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
char characterCode(std::string_view character, CharacterSet set) {
    if (const auto code = codeOf(character, set))
        return *code;
    refuse("The character \"" + std::string(character) + "\" has no code in the device's character set (" +
           characterSetName(set) + ").");
}

// The text as the field's codes, one byte a character; blanks beyond the field are let go, any
// other character there is refused rather than cut.
std::string fieldCodes(std::string_view text, const RequestField& field) {
    const CharacterSet set = characterSetOf(field.name);
    std::string codes;
    codes.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const size_t length = com::utf8CharacterLength(text, i);
        codes += characterCode(text.substr(i, length), set);
        i += length;
    }
    const size_t used = codes.find_last_not_of(' ') + 1;
    if (static_cast<int32_t>(used) > field.length)
        refuse("The text \"" + std::string(text) + "\" has " + std::to_string(codes.size()) +
               " characters; its field holds " + std::to_string(field.length) + ".");
    codes.resize(std::min(codes.size(), static_cast<size_t>(field.length)));
    return codes;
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

// The field of a value its definition takes, by the table of data types; a type without a rule
// leaves it 0, but a number given for a double or int field is refused.
void writeJudgedField(Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
    switch (field.dataType) {
    case fdt::fdt_byte: {
        const uint8_t value = com::CByte(GetVariableValue(field.variable));
        converters.bytes.WriteUnsigned(data, position, value, 1);
        break;
    }
    case fdt::fdt_float:
        // A value the device sent, NaN and infinity included, goes back as its own bytes; no other
        // NaN or infinity passed the judge.
        converters.bytes.WriteSingle(data, position, com::CDbl(GetVariableValue(field.variable)));
        break;
    case fdt::fdt_unsigned: writeUnsigned(data, position, field, converters); break;
    case fdt::fdt_ascii: writeAscii(data, position, field); break;
    case fdt::fdt_packedAscii:
        converters.bytes.WritePackedAscii(data, position, com::CStr(GetVariableValue(field.variable)), field.length);
        break;
    case fdt::fdt_hexString: writeHexString(data, position, field); break;
    case fdt::fdt_date: converters.bytes.WriteDate(data, position, PackDate(field.variable)); break;
    case fdt::fdt_time:
        refuseNeverRead(field.variable);
        // The time of day to the tick, as it was read; a date and time goes with its time alone.
        converters.time.WriteTimeOfDay(data, position, com::CDate(GetVariableValue(field.variable)).timePart().value());
        break;
    case fdt::fdt_double:
    case fdt::fdt_int:
        // A number this DTM has no bytes for: zeros in its place would reach the device as a value
        // no one gave.
        refuse("The DTM cannot pack a value into a field of type " + std::string(fdt::DataTypeToText(field.dataType)) +
               ".");
    default: break;
    }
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
    // The last line: a value outside its field's definition is never packed, whatever brought it
    // and whatever type it declares; one that converts exactly goes as the field's own value.
    const FieldValue judged = ValueForField(field.variable, field.dataType, field.length, field.sentByDevice);
    if (!judged.refusal.empty())
        refuse(judged.refusal);
    writeJudgedField(data, position, RequestField{field.name, field.dataType, field.length, judged.variable,
                                                  field.sentByDevice},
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
