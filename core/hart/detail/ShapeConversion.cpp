#include "core/hart/detail/ShapeConversion.h"

#include "core/device/DTMVariableAccess.h"
#include "core/hart/detail/RequestPacking.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"
#include "plinth/ByteConverter.h"
#include "plinth/TimeConverter.h"

#include <cmath>

namespace PandevDtm::detail {

namespace {

enum class Kind { Number, Text, Other };

Kind kindOf(fdt::Fdt_dataType type) {
    if (fdt::IsNumberDataType(type))
        return Kind::Number;
    switch (type) {
    case fdt::fdt_ascii:
    case fdt::fdt_packedAscii:
    case fdt::fdt_password: return Kind::Text;
    default: return Kind::Other;
    }
}

// The value the new type holds of the stored one; nothing when it would be another value.
std::optional<com::Variant> converted(const com::Variant& value, Kind from, fdt::Fdt_dataType to) {
    const Kind kind = kindOf(to);
    if (from != kind)
        return std::nullopt;
    if (kind == Kind::Text) {
        const std::string text = com::CStr(value);
        // Packed ASCII has capitals only: a small letter would reach the device as its capital.
        if (to == fdt::fdt_packedAscii && com::UCase(text) != text)
            return std::nullopt;
        return com::Variant(text);
    }
    const double number = com::CDbl(value);
    if (to == fdt::fdt_float) {
        const float single = com::CSng(value);
        if (static_cast<double>(single) != number)
            return std::nullopt;
        return com::Variant(single);
    }
    if (to != fdt::fdt_double && number != std::trunc(number))
        return std::nullopt;
    return com::Variant(number);
}

} // namespace

std::optional<com::Variant> ValueInShape(const std::shared_ptr<fdt::DtmVariable>& stored, const ValueShape& from,
                                         const ValueShape& to) {
    if (!stored)
        return std::nullopt;
    std::optional<com::Variant> result;
    // A value that does not convert, or that its new field would refuse, has no value in the shape.
    com::resumeNext([&] {
        const auto value = converted(GetVariableValue(stored), kindOf(from.dataType), to.dataType);
        if (!value)
            return;
        // Packed as a write would pack it: the packer refuses what its field cannot hold as it is.
        const auto variable = CreateVariable(stored->name(), to.dataType, *value);
        variable->Value()->XML_Variant()->setByteLength(to.size);
        Bytes data(static_cast<size_t>(std::max(to.size, 0)), 0);
        const plinth::ByteConverter bytes;
        const plinth::TimeConverter time;
        bool packed = false;
        switch (to.dataType) {
        case fdt::fdt_byte:
        case fdt::fdt_float:
        case fdt::fdt_unsigned:
        case fdt::fdt_ascii:
        case fdt::fdt_packedAscii: packed = true; break;
        default: break;
        }
        if (!packed)
            return;
        // Only a value the device sent reaches a conversion with a NaN: the judge refused any other.
        writeStandardField(data, 0, RequestField{stored->name(), to.dataType, to.size, variable, true}, {bytes, time});
        result = value;
    });
    return result;
}

} // namespace PandevDtm::detail
