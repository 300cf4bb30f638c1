#include "fdt/Fdt_dataType.h"

#include <array>

namespace fdt {

namespace {

// Index = the enumeration's number.
constexpr std::array<std::string_view, 21> kTexts = {
    "",           "byte",     "float",       "double",    "int",         "unsigned",   "enumerator",
    "bitEnumerator", "index", "ascii",       "packedAscii", "password",  "bitString",  "hexString",
    "date",       "time",     "dateAndTime", "duration",  "binary",      "structured", "dtmSpecific",
};

} // namespace

std::string_view DataTypeToText(Fdt_dataType dataType)
{
    const auto n = static_cast<int>(dataType);
    if (n <= 0 || n >= static_cast<int>(kTexts.size()))
        return {};
    return kTexts[static_cast<std::size_t>(n)];
}

Fdt_dataType DataTypeFromText(std::string_view text)
{
    if (text.empty())
        return fdt_dataType_Ndef;
    for (std::size_t i = 1; i < kTexts.size(); ++i)
        if (kTexts[i] == text)
            return static_cast<Fdt_dataType>(i);
    return fdt_dataType_Ndef;
}

bool IsNumberDataType(Fdt_dataType dataType)
{
    switch (dataType) {
    case fdt_byte:
    case fdt_float:
    case fdt_double:
    case fdt_int:
    case fdt_unsigned:
    case fdt_enumerator:
    case fdt_bitEnumerator:
    case fdt_index: return true;
    default: return false;
    }
}

} // namespace fdt
