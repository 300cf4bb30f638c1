#include "core/hart/detail/RequestPacking.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/detail/JoinKey.h"

#include "com/Conversions.h"
#include "com/Error.h"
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

void writeUnsigned(Bytes& data, int32_t position, const RequestField& field, const Converters& converters) {
    switch (field.length) {
    case 3: converters.bytes.WriteInt24(data, position, com::CLng(com::Variant(numberOf(field.variable)))); break;
    case 2: converters.bytes.WriteInt16(data, position, com::CInt(com::Variant(numberOf(field.variable)))); break;
    default:
        // Big-endian over the whole field, so a value of four bytes keeps all four.
        converters.bytes.WriteUnsigned(data, position, numberOf(field.variable), field.length);
        break;
    }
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

} // namespace

double numberOf(const std::shared_ptr<fdt::DtmVariable>& variable) {
    return required(variantOf(variable).NumberData()).number();
}

FieldLayout layoutOf(const std::shared_ptr<fdt::DtmVariable>& parameter) {
    const auto& variant = variantOf(parameter);
    return {parameter->name(), variant.dataType(), variant.byteLength()};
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
    switch (field.dataType) {
    case fdt::fdt_byte: {
        const uint8_t value = com::CByte(GetVariableValue(field.variable));
        converters.bytes.WriteUnsigned(data, position, value, 1);
        break;
    }
    case fdt::fdt_float:
        // A value read from the device, NaN and infinity included, goes back as its own bytes.
        converters.bytes.WriteSingle(data, position, com::CDbl(GetVariableValue(field.variable)));
        break;
    case fdt::fdt_unsigned: writeUnsigned(data, position, field, converters); break;
    case fdt::fdt_ascii:
        if (field.length > 0)
            StringToBytes(com::CStr(GetVariableValue(field.variable)), static_cast<int16_t>(position), data,
                          static_cast<int16_t>(field.length - 1));
        break;
    case fdt::fdt_packedAscii:
        converters.bytes.WritePackedAscii(data, position, com::CStr(GetVariableValue(field.variable)), field.length);
        break;
    case fdt::fdt_hexString: writeHexString(data, position, field); break;
    case fdt::fdt_date: converters.bytes.WriteDate(data, position, PackDate(field.variable)); break;
    case fdt::fdt_time:
        // The time of day to the tick, as it was read; a date and time goes with its time alone.
        converters.time.WriteTimeOfDay(data, position, com::CDate(GetVariableValue(field.variable)).timePart().value());
        break;
    default: break;
    }
}

// Bytes that are no calendar date ride in the time of day of the day before HART's first date,
// one millisecond a step: the 24 bits need less than five hours, and the data set keeps
// milliseconds.
constexpr double kMsPerDay = 86400000.0;

com::Date NoCalendarDate(int32_t packedDate) { return com::Date(static_cast<double>(packedDate) / kMsPerDay); }

int32_t PackDate(const std::shared_ptr<fdt::DtmVariable>& variable) {
    const com::Date date = com::CDate(GetVariableValue(variable));
    if (date.value() >= 0 && date.value() < 1)
        return static_cast<int32_t>(std::lround(date.value() * kMsPerDay));
    const com::DateParts parts = date.parts();
    return (parts.year - 1900) * 65536 + parts.month * 256 + parts.day;
}

} // namespace PandevDtm::detail
