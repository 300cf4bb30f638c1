/*
 * Converts device values between what a user types, what is stored and what is shown.
 * ByteValueText, UnsignedValueText and FloatValueText force a value into its type's range and
 * return text. ValueOfTypedText and ValueOfTypedWholeNumber are strict instead: they read the text
 * through TypedNumber and return either a value or a sentence saying why it was refused. The other
 * functions filter characters, map table codes to texts and back, check dates and sort variants.
 * No state is kept between calls.
 */
#include "common/ValueTexts.h"

#include "PandevTables/Server.h"
#include "ZEBPDAccessInformation/CXML_Parameter.h"
#include "ZEBPDParameterAccess/CXML_Parameter.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ShownValue.h"
#include "core/device/StorableValue.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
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
// Half the smallest single: a number no larger rounds to 0, one larger to a single ("1E-45", as a
// single's shortest text reads, is the smallest).
constexpr double kRoundsToZeroSingle = 0x1p-150;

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
    return DataTypeName(PandevDtm::GetVariableDataType(variable));
}

// Types without a case, such as fdt_enumerator and fdt_double, get "-".
std::string DataTypeName(fdt::Fdt_dataType dataType) {
    switch (dataType) {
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

// Drops whatever is not a hex digit and raises the rest to upper case: "0x1f-2G" becomes "01F2".
// The 0 of a "0x" prefix stays, being a digit itself.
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
    // Out-of-range numbers move to the nearest end: 300 gives "255" and -4 gives "0". A fraction
    // left by Val is cut, so "12.7 kg" gives "12".
    return wholeNumberText(std::clamp(*v, 0.0, 255.0));
}

std::string UnsignedValueText(const com::Variant& value) {
    // The answer when a step below raises; text is replaced only once the whole conversion has
    // succeeded.
    std::string text = "0";
    com::trap([&] {
        // A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
        double v = com::roundHalfEven(numberOf(value));
        v = v <= 0 ? 0 : std::min(v, kLargestUnsigned);
        std::string result = wholeNumberText(v);
        // The input's own text decides the form, so a number entered with an exponent comes back
        // with one.
        if (writtenWithExponent(com::CStr(value)))
            result = com::Format(v, kExponentPattern);
        text = std::move(result);
    });
    return text;
}

std::string FloatValueText(const com::Variant& value) {
    double v = numberOf(value);
    // Raised to the caller, unlike in UnsignedValueText, where a failure gives "0".
    if (!std::isfinite(v))
        com::raise(com::err::Overflow, "FloatValueText");
    // Zero stays zero, but a nonzero number is never turned into zero: 1E-60 becomes 1.401298E-45,
    // and 1E+39 becomes 3.4028235E+38. Negative numbers mirror this.
    if (v < 0)
        v = v <= -kBeyondSingles ? -kLargestSingle : std::min(v, -kSmallestSingle);
    else if (v > 0)
        v = v >= kBeyondSingles ? kLargestSingle : std::max(v, kSmallestSingle);
    std::string result = com::CStr(com::Variant(v));
    // Formats the number read back from result, so both forms show the same digits.
    if (writtenWithExponent(com::CStr(value)))
        result = com::Format(com::CDbl(com::Variant(result)), kExponentPattern);
    return result;
}

com::Variant PrintableUpperText(const com::Variant& value) {
    std::string kept;
    for (const char c : com::CStr(value)) {
        const char u = upper(c);
        // Space to underscore are the 64 characters packed ASCII can hold. Letters are raised
        // first, so lower case survives: "Pump~1" becomes "PUMP1".
        if (u >= ' ' && u <= '_')
            kept += u;
    }
    return com::Variant(std::move(kept));
}

com::Variant FilterValueText(fdt::Fdt_dataType dataType, const com::Variant& value) {
    switch (dataType) {
    // A typed number stays as typed: clamped or read by its leading digits it would be another
    // number, written without a word. The write reads it (ValueOfTypedText) or refuses it.
    case fdt::fdt_byte:
    case fdt::fdt_float:
    case fdt::fdt_unsigned: return value;
    case fdt::fdt_packedAscii: return PrintableUpperText(value);
    case fdt::fdt_hexString: return com::Variant(HexDigitsOnly(value));
    default: return value;
    }
}

namespace {

bool isBlankChar(char c) { return c == ' ' || c == '\t'; }
bool isDigitChar(char c) { return c >= '0' && c <= '9'; }

// Returns a view into the caller's text, valid only as long as that text is. Only spaces and tabs
// are cut; a line break stays and makes TypedNumber refuse the text.
std::string_view trimmedText(std::string_view text) {
    while (!text.empty() && isBlankChar(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankChar(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string notANumber(std::string_view text) {
    return "The text \"" + std::string(text) + "\" is not a number (digits with \"" + com::decimalSeparator() +
           "\" as decimal separator, a sign and an exponent such as E+3 are).";
}

std::string numberText(std::string_view text) { return std::string(trimmedText(text)); }

// The largest whole number an unsigned field of n bytes holds.
double largestUnsigned(int32_t bytes) { return std::ldexp(1.0, 8 * bytes) - 1; }

// Both limits are allowed values. "2E0" passes as 2, while "12E-1" is 1.2 and is refused. Infinity
// equals its own floor, so it passes the first test and is caught by the range test.
TypedValue wholeNumber(std::string_view text, double number, double low, double high) {
    if (std::floor(number) != number)
        return {{}, "The value " + numberText(text) + " is not a whole number."};
    if (number < low || number > high)
        return {{}, "The value " + numberText(text) + " lies outside " + com::CStr(com::Variant(low)) + " to " +
                        com::CStr(com::Variant(high)) + "."};
    // -0 is the zero the user meant.
    return {com::Variant(number + 0.0), {}};
}

// A date text as the user's short date (or ISO) reads it; a placeholder stands for no value and
// stays as it is, for the write to say so.
TypedValue dateOfText(std::string_view text) {
    const std::string typed(text);
    if (IsPlaceholderText(typed))
        return {com::Variant(typed), {}};
    com::Date date;
    if (com::trap([&] { date = com::CDate(com::Variant(typed)); }))
        return {{}, "The text \"" + typed + "\" is not a date."};
    if (auto refusal = EnteredDateRefusal(date); !refusal.empty())
        return {{}, std::move(refusal)};
    // The parsed date served only for the checks; the text goes on as typed.
    return {com::Variant(typed), {}};
}

} // namespace

// Rewrites the text into plain, the form from_chars reads, and accepts it only if every character
// was used. With a comma as decimal separator, " +1,5E3 " becomes "1.5e3" and gives 1500, while
// "1.000" and "12abc" give nothing.
std::optional<double> TypedNumber(std::string_view text) {
    text = trimmedText(text);
    std::string plain;
    size_t i = 0;
    // from_chars takes a minus only.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-')
            plain += '-';
        ++i;
    }
    size_t digits = 0;
    for (; i < text.size() && isDigitChar(text[i]); ++i, ++digits)
        plain += text[i];
    if (i < text.size() && text[i] == com::decimalSeparator()) {
        plain += '.';
        for (++i; i < text.size() && isDigitChar(text[i]); ++i, ++digits)
            plain += text[i];
    }
    // Digits on either side of the separator count, so "5," and ",5" are numbers and a lone
    // separator is not.
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        // A plus may stay here: from_chars refuses it only in front of the number.
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            plain += text[i++];
        size_t exponentDigits = 0;
        for (; i < text.size() && isDigitChar(text[i]); ++i, ++exponentDigits)
            plain += text[i];
        if (exponentDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    double number = 0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    if (error == std::errc::result_out_of_range) {
        // Beyond what a double holds: a number still, too large or too near to 0 for any field.
        const double sign = plain.starts_with('-') ? -1.0 : 1.0;
        const bool tiny = plain.find("e-") != std::string::npos;
        // "1E400" gives infinity and "1E-400" the smallest double above 0. Returning 0 for the
        // latter would let the whole-number and single-precision checks accept it as a zero.
        return sign * (tiny ? std::numeric_limits<double>::denorm_min() : std::numeric_limits<double>::infinity());
    }
    if (error != std::errc() || end != plain.data() + plain.size())
        return std::nullopt;
    return number;
}

// The first switch sorts the types: numeric ones go on to be parsed, dates have their own check,
// and the rest keep the text unchanged. The second applies each numeric type's limits.
TypedValue ValueOfTypedText(fdt::Fdt_dataType dataType, std::string_view text, int32_t byteLength) {
    // The byte length can only narrow a type: for a 4-byte type, 2 gives 2, while 0 or 8 gives 4.
    const auto sized = [byteLength](int32_t own) { return byteLength > 0 && byteLength < own ? byteLength : own; };
    switch (dataType) {
    case fdt::fdt_byte:
    case fdt::fdt_unsigned:
    case fdt::fdt_enumerator:
    case fdt::fdt_bitEnumerator:
    case fdt::fdt_index:
    case fdt::fdt_int:
    case fdt::fdt_float:
    case fdt::fdt_double: break;
    case fdt::fdt_date: return dateOfText(text);
    default: return {com::Variant(std::string(text)), {}};
    }
    const auto number = TypedNumber(text);
    if (!number)
        return {{}, notANumber(text)};
    switch (dataType) {
    case fdt::fdt_byte: return wholeNumber(text, *number, 0, 255);
    case fdt::fdt_int: {
        // For 2 bytes half is 32768, so the range is -32768 to 32767.
        const double half = std::ldexp(1.0, 8 * sized(4) - 1);
        return wholeNumber(text, *number, -half, half - 1);
    }
    case fdt::fdt_float:
        // Refuses what would turn into infinity or 0 as a single. The value returned is still the
        // double, not yet rounded.
        if (*number >= kBeyondSingles || *number <= -kBeyondSingles ||
            (*number != 0 && std::fabs(*number) <= kRoundsToZeroSingle))
            return {{}, "The value " + numberText(text) + " does not fit a single-precision float."};
        return {com::Variant(*number + 0.0), {}};
    case fdt::fdt_double:
        if (!std::isfinite(*number))
            return {{}, "The value " + numberText(text) + " does not fit a double-precision float."};
        return {com::Variant(*number + 0.0), {}};
    // Reached by unsigned, enumerator, bit enumerator and index; a 1-byte enumerator takes 0 to
    // 255.
    default: return wholeNumber(text, *number, 0, largestUnsigned(sized(4)));
    }
}

TypedValue ValueOfTypedWholeNumber(std::string_view text, double least, double largest) {
    const auto number = TypedNumber(text);
    if (!number)
        return {{}, notANumber(text)};
    return wholeNumber(text, *number, least, largest);
}

// Refuses only this one day; other dates give an empty string here, even those EnteredDateRefusal
// would turn down.
std::string DayBefore1900Refusal(const com::Date& date) {
    return date.value() >= 0 && date.value() < 1 ? EnteredDateRefusal(date) : std::string();
}

std::string EnteredDateRefusal(const com::Date& date) {
    // The date's value counts days, with the time as fraction, so 0 up to but not including 1 is
    // the whole of 1899-12-30; 0.5 is its noon.
    if (date.value() >= 0 && date.value() < 1)
        return "The date 1899-12-30 lies outside the years 1900 to 2155 that a HART date holds.";
    return PandevDtm::HartDateRefusal(date);
}

com::Variant ParameterDisplayText(ZEBPDParameterAccess::CXML_Parameter& parameter, PandevTables::Server& server,
                                  const PandevDtm::ValueOrigin& origin) {
    com::Variant value = PandevDtm::GetVariableValueTrimmed(parameter.DtmVariable());
    // Tested before the table lookup, so a placeholder is never looked up as a code.
    if (const auto placeholder = PandevDtm::PlaceholderOf(value, origin))
        return com::Variant(*placeholder);
    // Table code 0 means the parameter has no code table, and its value is shown as it is.
    if (parameter.tableCode() != 0)
        value = com::Variant(PandevDtm::CodeTableText(server, parameter.tableCode(), value));
    return value;
}

// The first entry with this code and a text wins; without one the number itself is the text, so
// code 7 shows as "7".
std::string TextOfCode(const PandevTables::TableEntries& table, int32_t code) {
    for (const auto& entry : table)
        if (entry && entry->ID() == code && !entry->Text().empty())
            return entry->Text();
    return std::to_string(code);
}

std::optional<int32_t> CodeOfText(const PandevTables::TableEntries& table, const std::string& text,
                                  std::optional<int32_t> held) {
    // "-/-" is what an earlier view showed for a code without a text.
    if (held && (TextOfCode(table, *held) == text || (text == "-/-" && TextOfCode(table, *held) == std::to_string(*held))))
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

// Compares the whole text, so a marker with blanks around it is ordinary text.
bool IsPlaceholderText(const std::string& text) { return text == ">>>" || text == "<<<" || text == "-/-"; }

void QuickSortVariants(std::vector<com::Variant>& values, int32_t first, int32_t last) {
    // Comes before the bounds check, so an empty vector with last = -1 simply returns.
    if (first >= last)
        return;
    if (first < 0 || static_cast<size_t>(last) >= values.size())
        com::raise(com::err::SubscriptOutOfRange, "QuickSortVariants");
    int32_t i = first;
    int32_t j = last;
    // Two values that cannot be compared end this range's sort; what was sorted stays.
    const auto failed = com::trap([&] {
        // A copy, because the swaps below may move the pivot's element.
        const com::Variant pivot = values[static_cast<size_t>(first + (last - first) / 2)];
        while (i <= j) {
            while (com::vbCompare(values[static_cast<size_t>(i)], pivot) < 0 && i < last)
                ++i;
            while (com::vbCompare(pivot, values[static_cast<size_t>(j)]) < 0 && j > first)
                --j;
            // Equal values are swapped too, which keeps both indexes moving. For {3, 1, 2} the
            // pivot is 1: 3 and 1 change places, i ends at 1 and j at 0, and only {3, 2} is left
            // to sort.
            if (i <= j) {
                std::swap(values[static_cast<size_t>(i)], values[static_cast<size_t>(j)]);
                ++i;
                --j;
            }
        }
    });
    // Returns normally, so a calling level still goes on to its other part.
    if (failed)
        return;
    if (first < j)
        QuickSortVariants(values, first, j);
    if (i < last)
        QuickSortVariants(values, i, last);
}

} // namespace controls
