#include "core/hart/FieldSize.h"

namespace PandevDtm {

namespace {

struct SizeRange {
    int32_t least;
    int32_t most;
};

// The sizes the packing and the evaluation give each type with a size of its own; an unsigned
// number goes big-endian over its whole field, as wide as the widest whole number a value holds.
constexpr SizeRange sizesOf(fdt::Fdt_dataType dataType) {
    switch (dataType) {
    case fdt::fdt_byte: return {1, 1};
    case fdt::fdt_float: return {4, 4};
    case fdt::fdt_double: return {8, 8};
    case fdt::fdt_date: return {3, 3};
    case fdt::fdt_time: return {4, 4};
    case fdt::fdt_unsigned: return {1, 8};
    default: return {0, 0};
    }
}

std::string bytesText(SizeRange sizes) {
    if (sizes.least != sizes.most)
        return std::to_string(sizes.least) + " to " + std::to_string(sizes.most) + " bytes";
    return std::to_string(sizes.least) + (sizes.least == 1 ? " byte" : " bytes");
}

} // namespace

std::string FieldSizeRefusal(fdt::Fdt_dataType dataType, int32_t size) {
    const SizeRange sizes = sizesOf(dataType);
    if (sizes.most == 0 || (size >= sizes.least && size <= sizes.most))
        return {};
    const std::string type(fdt::DataTypeToText(dataType));
    const bool vowel = type.find_first_of("aeiou") == 0;
    return std::string(vowel ? "An " : "A ") + type + " field takes " + bytesText(sizes) +
           "; its definition gives it " + std::to_string(size) + ".";
}

} // namespace PandevDtm
