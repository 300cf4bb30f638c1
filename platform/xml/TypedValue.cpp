/*
 * Converts between attribute texts and typed variants, driven by a table from XDR type name to
 * kind. fromText and toText look the name up through kindOf, which raises for an unknown one, then
 * switch on the kind; an empty name bypasses the table in both. The floating-point functions stand
 * apart from the table: toText reaches floatingText only for an empty type name, and fromText does
 * not use floatingFromText.
 */
#include "xml/TypedValue.h"

#include "com/Error.h"
#include "xml/Base64.h"
#include "xml/HexBinary.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace xml {

namespace {

enum class Kind { Text, Int16, Int32, Boolean, DateTime, Base64, Hex };

struct TypeEntry {
    std::string_view name;
    Kind kind;
};

// The XDR type names and what each one holds.
constexpr TypeEntry kTypes[] = {
    {"string", Kind::Text},        {"id", Kind::Text},      {"enumeration", Kind::Text},
    {"ui1", Kind::Int16},          {"ui2", Kind::Int16},    {"int", Kind::Int16},
    {"ui4", Kind::Int32},          {"i4", Kind::Int32},     {"boolean", Kind::Boolean},
    {"dateTime", Kind::DateTime},  {"bin.base64", Kind::Base64}, {"bin.hex", Kind::Hex},
};

const char* kTypedValueSource = "xml.TypedValue";

// Names match exactly, case included. Null for an unknown one leaves it to the caller whether that
// is an error: kindOf raises, writesTextAsIs answers false.
const TypeEntry* entryOf(std::string_view xdrType) {
    for (const auto& entry : kTypes)
        if (entry.name == xdrType)
            return &entry;
    return nullptr;
}

Kind kindOf(std::string_view xdrType) {
    if (const TypeEntry* entry = entryOf(xdrType))
        return entry->kind;
    com::raise(com::err::InvalidProcedureCall, kTypedValueSource, "Unknown data type '" + std::string(xdrType) + "'.");
}

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A plain decimal integer ("-12", "+7"), as the schema's integer types write them.
std::optional<long long> plainInteger(std::string_view text) {
    // from_chars takes a leading minus but no plus, so the plus is dropped first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    long long value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // Text left over, as in "12a", yields nothing and lets the caller try another conversion. A
    // number too large for long long still has all its digits consumed, so it passes this test and
    // raises Overflow below.
    if (text.empty() || ptr != end || ec == std::errc::invalid_argument)
        return std::nullopt;
    if (ec == std::errc::result_out_of_range)
        com::raise(com::err::Overflow, kTypedValueSource);
    return value;
}

template <class Int>
com::Variant integerFromText(std::string_view text) {
    if (auto value = plainInteger(trim(text))) {
        // With a 16-bit Int, "40000" parses but exceeds 32767 and raises Overflow instead of being
        // cut by the cast.
        if (*value < std::numeric_limits<Int>::min() || *value > std::numeric_limits<Int>::max())
            com::raise(com::err::Overflow, kTypedValueSource);
        return com::Variant(static_cast<Int>(*value));
    }
    // Other texts (only an unvalidated document has them) convert as the language does.
    const com::Variant asText{std::string(text)};
    if constexpr (sizeof(Int) == 2)
        return com::Variant(asText.toInt16());
    else
        return com::Variant(asText.toInt32());
}

template <class Floating>
std::string floatingTextOf(Floating value) {
    // to_chars would write "nan" and "inf", so these values get their schema spellings first.
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // The shortest form of a double takes at most 24 characters, as in "-2.2250738585072014e-308",
    // so the buffer suffices and the result's error code needs no check.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string byOwnType(const com::Variant& value) {
    using com::VarType;
    switch (value.type()) {
    case VarType::Boolean: return value.toBool() ? "1" : "0";
    case VarType::Byte:
    case VarType::Int16:
    case VarType::Int32: return std::to_string(value.toInt32());
    case VarType::Single: return floatingText(value.toSingle());
    case VarType::Double: return floatingText(value.toDouble());
    case VarType::Date: return value.toDate().toIso8601();
    case VarType::Bytes: return base64Encode(value.bytes());
    default: return value.toString();
    }
}

} // namespace

com::Variant fromText(std::string_view text, std::string_view xdrType) {
    if (xdrType.empty())
        return com::Variant(std::string(text));
    switch (kindOf(xdrType)) {
    case Kind::Text: return com::Variant(std::string(text));
    case Kind::Int16: return integerFromText<int16_t>(text);
    case Kind::Int32: return integerFromText<int32_t>(text);
    case Kind::Boolean: {
        const auto t = trim(text);
        // The comparison is case-sensitive: " true " reads as true once trimmed, while "True"
        // raises TypeMismatch.
        if (t == "1" || t == "true")
            return com::Variant(true);
        if (t == "0" || t == "false")
            return com::Variant(false);
        com::raise(com::err::TypeMismatch, kTypedValueSource);
    }
    case Kind::DateTime:
        if (auto date = com::Date::fromIso8601(trim(text)))
            return com::Variant(*date);
        com::raise(com::err::TypeMismatch, kTypedValueSource);
    case Kind::Base64:
        if (auto bytes = base64Decode(text))
            return com::Variant(std::move(*bytes));
        com::raise(com::err::TypeMismatch, kTypedValueSource);
    case Kind::Hex:
        if (auto bytes = hexDecode(text))
            return com::Variant(std::move(*bytes));
        com::raise(com::err::TypeMismatch, kTypedValueSource);
    }
    // Every kind returns or raises above; this ends the path for a value outside the enumeration.
    com::raise(com::err::InvalidProcedureCall, kTypedValueSource);
}

std::string toText(const com::Variant& value, std::string_view xdrType) {
    if (xdrType.empty())
        return byOwnType(value);
    switch (kindOf(xdrType)) {
    case Kind::Text: return value.toString();
    case Kind::Int16:
    case Kind::Int32: return std::to_string(value.toInt32());
    case Kind::Boolean: return value.toBool() ? "1" : "0";
    // To the millisecond, so two values taken within one second still order.
    case Kind::DateTime: return value.toDate().toIso8601Millis();
    // An empty variant becomes empty text without its bytes being asked for.
    case Kind::Base64: return value.isEmpty() ? std::string() : base64Encode(value.bytes());
    case Kind::Hex: return value.isEmpty() ? std::string() : hexEncode(value.bytes());
    }
    com::raise(com::err::InvalidProcedureCall, kTypedValueSource);
}

std::string floatingText(double value) { return floatingTextOf(value); }

// Kept apart from the double overload because the shortest text depends on the type: 0.1f gives
// "0.1", but widened to double it would give "0.10000000149011612".
std::string floatingText(float value) { return floatingTextOf(value); }

double floatingFromText(std::string_view text) {
    text = trim(text);
    if (text == "INF" || text == "+INF")
        return HUGE_VAL;
    if (text == "-INF")
        return -HUGE_VAL;
    if (text == "NaN")
        return std::nan("");
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars also accepts spellings such as "inf" and "nan"; the isfinite test rejects them,
    // leaving only the exact forms above. A number out of range, such as "1e999", raises
    // TypeMismatch too, not Overflow.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        com::raise(com::err::TypeMismatch, kTypedValueSource, "'" + std::string(text) + "' is no number");
    return value;
}

bool writesTextAsIs(std::string_view xdrType) {
    if (xdrType.empty())
        return true;
    const TypeEntry* entry = entryOf(xdrType);
    return entry && entry->kind == Kind::Text;
}

} // namespace xml
