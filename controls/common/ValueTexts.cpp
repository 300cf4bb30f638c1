#include "common/ValueTexts.h"

#include "PandevTables/Server.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "ZEBPDParameterAccess/CXML_Parameter.h"
#include "core/device/DTMVariableAccess.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace controls {

namespace {

// Numbers written with an exponent keep that form after a filter.
constexpr std::string_view kExponentPattern = "#.##############################e+0";
constexpr double kLargestUnsigned = 4294967295.0;
// The largest single as its shortest text: it reads back as the largest single's own bits, where
// the 7 digits of 3.402823E+38 make another single.
constexpr double kLargestSingle = 3.4028235E+38;
// Halfway between the largest single and 2^128: a number below it, with however many digits,
// still rounds to a single.
constexpr double kBeyondSingles = 3.4028235677973366e38;
constexpr double kSmallestSingle = 1.401298E-45;

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool writtenWithExponent(const std::string& text) { return text.find_first_of("eE") != std::string::npos; }

// A number as such, or a text by its leading number.
double numberOf(const com::Variant& value) {
    if (com::IsNumeric(value))
        return com::CDbl(value);
    return com::Val(com::CStr(value));
}

std::string wholeNumberText(double value) { return com::CStr(com::Variant(std::trunc(value))); }

} // namespace

std::string DataTypeName(const std::shared_ptr<fdt::DtmVariable>& variable) {
    switch (PandevDtm::GetVariableDataType(variable)) {
    case fdt::fdt_byte: return "byte";
    case fdt::fdt_float: return "float";
    case fdt::fdt_unsigned: return "unsigned";
    case fdt::fdt_ascii: return "ascii";
    case fdt::fdt_packedAscii: return "packedAscii";
    case fdt::fdt_hexString: return "hexString";
    case fdt::fdt_date: return "date";
    case fdt::fdt_time: return "time";
    default: return "-";
    }
}

std::string HexDigitsOnly(const com::Variant& value) {
    std::string digits;
    for (const char c : com::CStr(value)) {
        const char u = upper(c);
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'F'))
            digits += u;
    }
    return digits;
}

std::string ByteValueText(const com::Variant& value) {
    // Each step is skipped when it fails; a number beyond 32 bits leaves no value at all.
    std::optional<double> v;
    com::trap([&] {
        if (com::IsNumeric(value))
            v = com::CLng(value);
        else
            v = com::Val(com::CStr(value));
    });
    if (!v)
        return {};
    return wholeNumberText(std::clamp(*v, 0.0, 255.0));
}

std::string UnsignedValueText(const com::Variant& value) {
    std::string text = "0";
    com::trap([&] {
        double v = com::roundHalfEven(numberOf(value));
        v = v <= 0 ? 0 : std::min(v, kLargestUnsigned);
        std::string result = wholeNumberText(v);
        if (writtenWithExponent(com::CStr(value)))
            result = com::Format(v, kExponentPattern);
        text = std::move(result);
    });
    return text;
}

std::string FloatValueText(const com::Variant& value) {
    double v = numberOf(value);
    if (!std::isfinite(v))
        com::raise(com::err::Overflow, "FloatValueText");
    if (v < 0)
        v = v <= -kBeyondSingles ? -kLargestSingle : std::min(v, -kSmallestSingle);
    else if (v > 0)
        v = v >= kBeyondSingles ? kLargestSingle : std::max(v, kSmallestSingle);
    std::string result = com::CStr(com::Variant(v));
    if (writtenWithExponent(com::CStr(value)))
        result = com::Format(com::CDbl(com::Variant(result)), kExponentPattern);
    return result;
}

com::Variant PrintableUpperText(const com::Variant& value) {
    std::string kept;
    for (const char c : com::CStr(value)) {
        const char u = upper(c);
        if (u >= ' ' && u <= '_')
            kept += u;
    }
    return com::Variant(std::move(kept));
}

com::Variant FilterValueText(fdt::Fdt_dataType dataType, const com::Variant& value) {
    switch (dataType) {
    case fdt::fdt_byte: return com::Variant(ByteValueText(value));
    case fdt::fdt_float: return com::Variant(FloatValueText(value));
    case fdt::fdt_unsigned: return com::Variant(UnsignedValueText(value));
    case fdt::fdt_packedAscii: return PrintableUpperText(value);
    case fdt::fdt_hexString: return com::Variant(HexDigitsOnly(value));
    default: return value;
    }
}

com::Variant ParameterDisplayText(ZEBPDParameterAccess::CXML_Parameter& parameter, PandevTables::Server& server) {
    com::Variant value = PandevDtm::GetVariableValueTrimmed(parameter.DtmVariable());
    if (parameter.tableCode() != 0)
        value = com::Variant(server.GetText(parameter.tableCode(), com::CLng(value)));
    return value;
}

std::string TextOfCode(const PandevTables::TableEntries& table, int32_t code) {
    for (const auto& entry : table)
        if (entry && entry->ID() == code)
            return entry->Text().empty() ? "-/-" : entry->Text();
    return "-/-";
}

std::optional<int32_t> CodeOfText(const PandevTables::TableEntries& table, const std::string& text,
                                  std::optional<int32_t> held) {
    if (held && TextOfCode(table, *held) == text)
        return held;
    for (const auto& entry : table)
        if (entry && !entry->Text().empty() && entry->Text() == text)
            return entry->ID();
    return std::nullopt;
}

std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter> FindParameterByName(
    const std::string& name, const com::Collection<std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>>& parameters) {
    for (const auto& parameter : parameters)
        if (parameter && parameter->name() == name)
            return parameter;
    return nullptr;
}

bool IsPlaceholderText(const std::string& text) { return text == ">>>" || text == "<<<" || text == "-/-"; }

void QuickSortVariants(std::vector<com::Variant>& values, int32_t first, int32_t last) {
    if (first >= last)
        return;
    if (first < 0 || static_cast<size_t>(last) >= values.size())
        com::raise(com::err::SubscriptOutOfRange, "QuickSortVariants");
    int32_t i = first;
    int32_t j = last;
    // Two values that cannot be compared end this range's sort; what was sorted stays.
    const auto failed = com::trap([&] {
        const com::Variant pivot = values[static_cast<size_t>(first + (last - first) / 2)];
        while (i <= j) {
            while (com::vbCompare(values[static_cast<size_t>(i)], pivot) < 0 && i < last)
                ++i;
            while (com::vbCompare(pivot, values[static_cast<size_t>(j)]) < 0 && j > first)
                --j;
            if (i <= j) {
                std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
    });
    if (failed)
        return;
    if (first < j)
        QuickSortVariants(values, first, j);
    if (i < last)
        QuickSortVariants(values, i, last);
}

} // namespace controls
