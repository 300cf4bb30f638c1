#include "com/Variant.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Object.h"
#include "com/Strings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

namespace com {

namespace {

constexpr double MinDate = -657434.0;              // 100-01-01
constexpr double MaxDate = 2958465.9999999884;     // 9999-12-31 23:59:59

// Rounds first and tests the range afterwards, so 255.4 becomes 255 and fits, while 255.5 rounds
// to the even 256 and raises.
uint8_t toByteChecked(double v) {
    const double r = roundHalfEven(v);
    // The test is a negated "in range" because NaN fails both comparisons and so raises here;
    // casting it, or a value out of range, would be undefined behaviour.
    if (!(r >= 0.0 && r <= 255.0))
        raise(err::Overflow);
    return static_cast<uint8_t>(r);
}

int16_t toInt16Checked(double v) {
    const double r = roundHalfEven(v);
    // Halves at the limits differ: -32768.5 rounds to the even -32768 and passes, 32767.5 rounds
    // to 32768 and raises.
    if (!(r >= -32768.0 && r <= 32767.0))
        raise(err::Overflow);
    return static_cast<int16_t>(r);
}

int32_t toInt32Checked(double v) {
    const double r = roundHalfEven(v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        raise(err::Overflow);
    return static_cast<int32_t>(r);
}

// Any double within the Single range rounds to the nearest Single; NaN stays NaN.
float toSingleChecked(double v) {
    // Infinity lies above FLT_MAX and raises. A value too small for a Single, such as 1e-46,
    // becomes 0 without an error.
    if (std::fabs(v) > FLT_MAX)
        raise(err::Overflow);
    return static_cast<float>(v);
}

// Does not round, since the fraction is the time of day. NaN raises like a number out of range.
Date dateFromNumber(double v) {
    if (!(v >= MinDate && v <= MaxDate))
        raise(err::Overflow);
    return Date(v);
}

// Moves i only on a match, so a caller can try one word after another from the same place. It
// needs i <= s.size(), or the unsigned subtraction wraps. It matches a mere prefix; what follows
// is the caller's to check.
bool matchWord(std::string_view s, size_t& i, std::string_view word) {
    if (s.size() - i >= word.size() && equalsNoCase(s.substr(i, word.size()), word)) {
        i += word.size();
        return true;
    }
    return false;
}

// Stops after six digits, so out cannot overflow an int. A seventh digit stays unread and makes
// the caller's next check fail.
bool readNumber(std::string_view s, size_t& i, int& out) {
    size_t start = i;
    out = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 6)
        out = out * 10 + (s[i++] - '0');
    return i > start;
}

void skipSpaces(std::string_view s, size_t& i) {
    while (i < s.size() && s[i] == ' ')
        ++i;
}

// "h:mm[:ss] [AM|PM]" from s[i] to the end.
bool readTime(std::string_view s, size_t& i, double& fraction) {
    int h = 0, m = 0, sec = 0;
    // The character is consumed even when it is no colon, so after a failure i is of no use and
    // parseDate starts again from 0.
    if (!readNumber(s, i, h) || i >= s.size() || s[i++] != ':' || !readNumber(s, i, m))
        return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!readNumber(s, i, sec))
            return false;
    }
    skipSpaces(s, i);
    // The longer word goes first: "A" would match the start of "AM" and leave an "M" that fails
    // the end check below.
    if (matchWord(s, i, "AM") || matchWord(s, i, "A")) {
        if (h < 1 || h > 12)
            return false;
        // 12 AM is midnight: 12 % 12 gives 0. In the PM branch 12 stays 12 and 7 becomes 19.
        h %= 12;
    } else if (matchWord(s, i, "PM") || matchWord(s, i, "P")) {
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + 12;
    }
    skipSpaces(s, i);
    if (i != s.size() || h > 23 || m > 59 || sec > 59)
        return false;
    // A fraction of a day: 12:30 is 45000 / 86400, about 0.5208. It is written only on success, so
    // the caller's value survives a failed read.
    fraction = (h * 3600.0 + m * 60.0 + sec) / 86400.0;
    return true;
}

// Date texts CDate reads: ISO 8601, "M/d/yyyy" or "M-d-yyyy" with an optional time, or a time
// alone.
std::optional<Date> parseDate(std::string_view text) {
    const std::string trimmed = Trim(text);
    const std::string_view s = trimmed;
    // ISO text must be tried first: the reader below would take the year of "2024-05-06" for a
    // month and refuse it.
    if (auto iso = Date::fromIso8601(s))
        return iso;
    size_t i = 0;
    double fraction = 0;
    // A time alone lands on day 0, which is 1899-12-30.
    if (readTime(s, i, fraction))
        return Date(fraction);
    i = 0;
    int month = 0, day = 0, year = 0;
    if (!readNumber(s, i, month) || i >= s.size() || (s[i] != '/' && s[i] != '-'))
        return std::nullopt;
    const char separator = s[i++];
    // Both separators must be the same character: "1-1/1950" is refused.
    if (!readNumber(s, i, day) || i >= s.size() || s[i++] != separator || !readNumber(s, i, year))
        return std::nullopt;
    // Two-digit years split at 30: 29 becomes 2029, 30 becomes 1930 and 99 becomes 1999.
    if (year < 30)
        year += 2000;
    else if (year < 100)
        year += 1900;
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 100 || year > 9999)
        return std::nullopt;
    skipSpaces(s, i);
    // readTime succeeds only at the end of the text, so this also refuses anything left over after
    // the date.
    if (i < s.size() && !readTime(s, i, fraction))
        return std::nullopt;
    Date date;
    // An error raised for a day such as 30 February is caught here, and toDate then reports a type
    // mismatch as for other unreadable text.
    if (trap([&] { date = Date::fromParts(year, month, day); }))
        return std::nullopt; // no such day in that month
    // Before day 0 the whole part counts backwards but the fraction still counts forwards through
    // the day: 6:00 on day -1 is -1.25, not -0.75.
    return Date(date.value() + (date.value() < 0 ? -fraction : fraction));
}

// VB compares Empty, Booleans, numbers and dates by their numeric value.
bool comparesAsNumber(const Variant& value) {
    return value.isEmpty() || value.isNumber() || value.type() == VarType::Date;
}

} // namespace

Variant::Variant(long v) {
    // Matters where long has 64 bits: without the test the cast would drop the high bits of
    // 2147483648. Where long has 32 bits it never fires.
    if (v < -2147483648L || v > 2147483647L)
        raise(err::Overflow);
    value_ = static_cast<int32_t>(v);
}

// A default-constructed Variant is Empty, so Null has to be set through its own tag.
Variant Variant::null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
}

bool Variant::isNumber() const {
    switch (type()) {
    case VarType::Boolean:
    case VarType::Byte:
    case VarType::Int16:
    case VarType::Int32:
    case VarType::Single:
    case VarType::Double: return true;
    default: return false;
    }
}

// Tests for zero without rounding, so 0.5 is True. In a text the words True and False are tried
// before the number parser, which raises for other words.
bool Variant::toBool() const {
    switch (type()) {
    case VarType::Empty: return false;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return std::get<bool>(value_);
    case VarType::Byte: return std::get<uint8_t>(value_) != 0;
    case VarType::Int16: return std::get<int16_t>(value_) != 0;
    case VarType::Int32: return std::get<int32_t>(value_) != 0;
    case VarType::Single: return std::get<float>(value_) != 0;
    case VarType::Double: return std::get<double>(value_) != 0;
    case VarType::Date: return std::get<Date>(value_).value() != 0;
    case VarType::String: {
        const auto& s = std::get<std::string>(value_);
        const std::string t = Trim(s);
        if (equalsNoCase(t, "True"))
            return true;
        if (equalsNoCase(t, "False"))
            return false;
        return parseNumberOrRaise(s) != 0;
    }
    default: raise(err::TypeMismatch);
    }
}

// The common step behind the checked conversions. The integer types and Single widen to a double
// exactly, so no precision is lost before the range test. True counts as -1.
double Variant::toDouble() const {
    switch (type()) {
    case VarType::Empty: return 0;
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case VarType::Byte: return std::get<uint8_t>(value_);
    case VarType::Int16: return std::get<int16_t>(value_);
    case VarType::Int32: return std::get<int32_t>(value_);
    case VarType::Single: return std::get<float>(value_);
    case VarType::Double: return std::get<double>(value_);
    case VarType::Date: return std::get<Date>(value_).value();
    case VarType::String: return parseNumberOrRaise(std::get<std::string>(value_));
    default: raise(err::TypeMismatch);
    }
}

uint8_t Variant::toByte() const {
    if (type() == VarType::Byte)
        return std::get<uint8_t>(value_);
    return toByteChecked(toDouble()); // True is -1: an overflow, as in VB
}

int16_t Variant::toInt16() const {
    switch (type()) {
    case VarType::Byte: return std::get<uint8_t>(value_);
    case VarType::Int16: return std::get<int16_t>(value_);
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    // A Long comes this way too, so 40000 raises Overflow rather than being cut to 16 bits.
    default: return toInt16Checked(toDouble());
    }
}

int32_t Variant::toInt32() const {
    switch (type()) {
    case VarType::Byte: return std::get<uint8_t>(value_);
    case VarType::Int16: return std::get<int16_t>(value_);
    case VarType::Int32: return std::get<int32_t>(value_);
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    default: return toInt32Checked(toDouble());
    }
}

float Variant::toSingle() const {
    if (type() == VarType::Single)
        return std::get<float>(value_);
    return toSingleChecked(toDouble());
}

Date Variant::toDate() const {
    switch (type()) {
    case VarType::Date: return std::get<Date>(value_);
    case VarType::String: {
        if (auto date = parseDate(std::get<std::string>(value_)))
            return *date;
        raise(err::TypeMismatch);
    }
    default: return dateFromNumber(toDouble());
    }
}

std::string Variant::toString() const {
    switch (type()) {
    // vbCompare relies on this empty text when Empty stands beside a String.
    case VarType::Empty: return {};
    case VarType::Null: raise(err::InvalidUseOfNull);
    case VarType::Boolean: return std::get<bool>(value_) ? "True" : "False";
    case VarType::Byte: return std::to_string(std::get<uint8_t>(value_));
    case VarType::Int16: return std::to_string(std::get<int16_t>(value_));
    case VarType::Int32: return std::to_string(std::get<int32_t>(value_));
    case VarType::Single: return singleToString(std::get<float>(value_));
    case VarType::Double: return doubleToString(std::get<double>(value_));
    case VarType::Date: return dateToString(std::get<Date>(value_));
    case VarType::String: return std::get<std::string>(value_);
    case VarType::Bytes: return utf16leToUtf8(std::get<std::vector<uint8_t>>(value_)); // bytes hold UTF-16 text
    default: raise(err::TypeMismatch);
    }
}

// The reference points into this Variant and dies with it or with the next assignment to it.
const std::vector<uint8_t>& Variant::bytes() const {
    if (type() != VarType::Bytes)
        raise(err::TypeMismatch);
    return std::get<std::vector<uint8_t>>(value_);
}

const std::vector<Variant>& Variant::array() const {
    if (type() != VarType::Array)
        raise(err::TypeMismatch);
    return std::get<std::vector<Variant>>(value_);
}

// Changes made through this reference change the Variant's own array.
std::vector<Variant>& Variant::array() {
    if (type() != VarType::Array)
        raise(err::TypeMismatch);
    return std::get<std::vector<Variant>>(value_);
}

std::shared_ptr<Object> Variant::object() const {
    switch (type()) {
    // Empty answers like an object reference to nothing, so objectAs gives nullptr for both, as it
    // does for an object of another class.
    case VarType::Empty: return nullptr;
    case VarType::Object: return std::get<std::shared_ptr<Object>>(value_);
    default: raise(err::TypeMismatch);
    }
}

bool sameTypeAndValue(const Variant& a, const Variant& b) {
    // Must come first: std::get below throws when b holds another alternative than a.
    if (a.type() != b.type())
        return false;
    return std::visit(
        [&b](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            const T& other = std::get<T>(b.value_);
            // Elements are compared by this same function, so an Integer 1 and a Long 1 inside two
            // arrays differ, and arrays of different lengths are unequal.
            if constexpr (std::is_same_v<T, std::vector<Variant>>)
                return std::ranges::equal(value, other, sameTypeAndValue);
            else
                return value == other;
        },
        a.value_);
}

std::partial_ordering vbCompare(const Variant& a, const Variant& b) {
    // Null is answered before the type test, so Null beside an array is unordered instead of a
    // type mismatch.
    if (a.isNull() || b.isNull())
        return std::partial_ordering::unordered;
    const bool numberA = comparesAsNumber(a);
    const bool numberB = comparesAsNumber(b);
    const bool textA = a.type() == VarType::String;
    const bool textB = b.type() == VarType::String;
    if (!(numberA || textA) || !(numberB || textB))
        raise(err::TypeMismatch);
    if (textA && textB)
        return StrComp(a.toString(), b.toString()) <=> 0;
    if (textA || textB) {
        // Empty beside a text is the empty text; any other number sorts below every text.
        if (a.isEmpty() || b.isEmpty())
            return StrComp(a.toString(), b.toString()) <=> 0;
        // The text is not parsed: "10" is greater than the number 20.
        return textA ? std::partial_ordering::greater : std::partial_ordering::less;
    }
    // True is -1 here and sorts below Empty, which is 0. A NaN on either side gives unordered.
    return a.toDouble() <=> b.toDouble();
}

// Unordered is not equivalent, so Null does not even equal Null.
bool vbEquals(const Variant& a, const Variant& b) { return vbCompare(a, b) == std::partial_ordering::equivalent; }

const char* typeName(VarType type) {
    switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::Boolean: return "Boolean";
    case VarType::Byte: return "Byte";
    case VarType::Int16: return "Integer";
    case VarType::Int32: return "Long";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Bytes: return "Byte()";
    case VarType::Array: return "Variant()";
    case VarType::Object: return "Object";
    }
    // Reached only by a value cast from outside the enumeration; the switch names each enumerator.
    return "Unknown";
}

} // namespace com
