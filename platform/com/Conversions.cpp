#include "com/Conversions.h"

#include "com/Error.h"
#include "com/Strings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>

namespace com {

namespace {

char g_decimalSeparator = '.';
std::string g_shortDateFormat = "M/d/yyyy";
std::string g_longTimeFormat = "h:mm:ss tt";

// Derived from the decimal separator so that the two can't coincide: ',' gives '.', and any other
// setting gives ','.
char thousandsSeparator() { return g_decimalSeparator == ',' ? '.' : ','; }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Gives -1 for a character that is no hex digit. Octal uses it too, with the caller rejecting
// values at or above its radix.
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

enum class ParseStatus { Ok, NotNumber, Overflow };

// "&H" and "&O" numbers take the smallest of 16 or 32 bits that holds them, as signed values.
double radixValue(unsigned long long value) {
    // The top bit of the chosen width makes the value negative: &HFFFF is 65535 - 65536 = -1 and
    // &H8000 is -32768, while &H10000 needs 32 bits and stays 65536.
    if (value <= 0xFFFF)
        return value >= 0x8000 ? static_cast<double>(static_cast<long long>(value) - 0x10000) : static_cast<double>(value);
    if (value <= 0xFFFFFFFFULL)
        return value >= 0x80000000ULL ? static_cast<double>(static_cast<long long>(value) - 0x100000000LL)
                                      : static_cast<double>(value);
    // Reached only from Val, since parseText turns away anything above 32 bits before calling.
    return static_cast<double>(value);
}

// Reads the digits of an "&H"/"&O" number at text[i]; returns the count read.
size_t readRadixDigits(std::string_view text, size_t i, int radix, unsigned long long& value, bool& tooLong) {
    size_t count = 0;
    value = 0;
    tooLong = false;
    for (; i < text.size(); ++i, ++count) {
        const int d = hexValue(text[i]);
        if (d < 0 || d >= radix)
            break;
        // Tested before the multiplication, while value is still intact: anything above max / 16
        // would lose bits when multiplied by 16. Reading goes on after the flag is set so that the
        // count still covers all the digits, but value has no meaning from then on.
        if (value > (std::numeric_limits<unsigned long long>::max() >> 4))
            tooLong = true;
        value = value * radix + d;
    }
    return count;
}

// Expects '.' as the separator and no leading '+', which from_chars refuses. The whole text must
// be consumed to count as a number.
ParseStatus toDouble(const std::string& normalized, double& out) {
    const auto* first = normalized.data();
    const auto* last = first + normalized.size();
    const auto result = std::from_chars(first, last, out);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; only a too-large magnitude is an overflow.
        const auto e = normalized.find_first_of("eE");
        // from_chars reports both extremes with the same error and leaves out untouched, so the
        // exponent's sign decides. The search starts at the 'e' so that a negative mantissa isn't
        // mistaken for it: "1e-400" gives 0, "-1e400" is an overflow.
        if (e != std::string::npos && normalized.find('-', e) != std::string::npos) {
            out = 0;
            return ParseStatus::Ok;
        }
        return ParseStatus::Overflow;
    }
    if (result.ec != std::errc() || result.ptr != last)
        return ParseStatus::NotNumber;
    return std::isfinite(out) ? ParseStatus::Ok : ParseStatus::Overflow;
}

// CDbl's reading of a text: blanks around, sign, digits with thousands separators, the decimal
// separator, an exponent (E or D), or "&H"/"&O" numbers.
ParseStatus parseText(std::string_view text, double& out) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    const auto s = text.substr(b, e - b);
    if (s.empty())
        return ParseStatus::NotNumber;
    if (s.size() >= 2 && s[0] == '&') {
        // Setting this bit lowercases an ASCII letter, so "&h" and "&H" read alike.
        const char kind = static_cast<char>(s[1] | 0x20);
        const int radix = kind == 'h' ? 16 : (kind == 'o' ? 8 : 0);
        if (!radix)
            return ParseStatus::NotNumber;
        unsigned long long value = 0;
        bool tooLong = false;
        const size_t count = readRadixDigits(s, 2, radix, value, tooLong);
        // Malformed text is ruled out before size is looked at, so a stray character gives
        // NotNumber even after too many digits. The 2 stands for the prefix; "&H" alone has a
        // count of 0 and fails here.
        if (count == 0 || count + 2 != s.size())
            return ParseStatus::NotNumber;
        if (tooLong || value > 0xFFFFFFFFULL)
            return ParseStatus::Overflow;
        out = radixValue(value);
        return ParseStatus::Ok;
    }
    std::string n;
    n.reserve(s.size());
    size_t i = 0;
    // s isn't empty here, so s[0] exists. Spaces may stand between the sign and the digits, as in
    // "- 5".
    if (s[i] == '+' || s[i] == '-') {
        if (s[i] == '-')
            n += '-';
        ++i;
        while (i < s.size() && s[i] == ' ')
            ++i;
    }
    // A thousands separator is accepted only right after a digit, and group sizes aren't checked:
    // "1,2,3" reads as 123. In "1,,2" the second comma ends the loop with lastWasDigit false,
    // which the test below rejects.
    size_t digits = 0;
    bool lastWasDigit = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            n += s[i];
            ++digits;
            lastWasDigit = true;
        } else if (s[i] == thousandsSeparator() && lastWasDigit) {
            lastWasDigit = false;
        } else {
            break;
        }
    }
    if (!lastWasDigit && digits > 0)
        return ParseStatus::NotNumber; // a trailing thousands separator
    // Fraction digits add to the same count as integer digits, so "5." and ".5" are both numbers
    // but a lone separator is not.
    if (i < s.size() && s[i] == g_decimalSeparator) {
        n += '.';
        for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits)
            n += s[i];
    }
    if (digits == 0)
        return ParseStatus::NotNumber;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        n += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            n += s[i++];
        size_t expDigits = 0;
        for (; i < s.size() && isDigit(s[i]); ++i, ++expDigits)
            n += s[i];
        // An exponent letter without digits spoils the whole text here, whereas Val ignores such
        // an exponent and keeps the mantissa.
        if (expDigits == 0)
            return ParseStatus::NotNumber;
    }
    if (i != s.size())
        return ParseStatus::NotNumber;
    return toDouble(n, out);
}

// A non-negative finite double as decimal digits: value = 0.d1d2...dn x 10^point.
struct Decimal {
    std::string digits; // no leading zeros; empty for zero
    // May be negative or larger than the digit count: 0.00123 is "123" with point -2, and 1200 is
    // "12" with point 4.
    int point = 0;      // digits before the decimal point
};

Decimal toDecimal(double magnitude) {
    Decimal d;
    if (magnitude == 0)
        return d;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", magnitude); // 15 significant digits, as VB keeps
    const std::string_view text(buffer);
    const auto e = text.find('e');
    // The text has the form d.ddde+xx, so the digits are character 0 and everything from character
    // 2 up to the 'e'.
    d.digits += text[0];
    d.digits += text.substr(2, e - 2);
    int exponent = 0;
    // The integer from_chars accepts '-' but not '+', so a plus sign is stepped over.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+'), text.data() + text.size(), exponent);
    // Scientific form has one digit before the point, Decimal has none: 123.45 prints as
    // 1.2345e+02 and gets point 3.
    d.point = exponent + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Rounds to `decimals` digits after the point, halves to even or away from zero.
void roundDecimal(Decimal& d, int decimals, bool halfEven) {
    // The number of leading digits that survive. For 2.345 to 2 decimals, digits are "2345" and
    // point is 1, so 3 digits stay and the fourth, '5', decides: 2.34 with halves to even, 2.35
    // away from zero.
    const long keep = static_cast<long>(d.point) + decimals;
    if (keep >= static_cast<long>(d.digits.size()))
        return;
    // Even the first digit lies beyond the place next to the last kept one, so the value is less
    // than a tenth of a unit there and rounds to zero, as 0.004 does to one decimal.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const size_t k = static_cast<size_t>(keep);
    const char next = d.digits[k];
    bool up = next > '5';
    if (next == '5') {
        // A 5 is a tie only if nothing but zeros follow it; with more behind it, the value is past
        // the half and goes up in either mode.
        const bool more = d.digits.find_first_not_of('0', k + 1) != std::string::npos;
        const bool previousOdd = k > 0 && ((d.digits[k - 1] - '0') % 2 == 1);
        up = more || !halfEven || previousOdd;
    }
    d.digits.resize(k);
    if (up) {
        size_t i = k;
        // Carries through trailing nines. For 9.99 to one decimal, "99" becomes "00", a '1' goes
        // in front and point rises from 1 to 2, giving 10.
        while (i > 0 && d.digits[i - 1] == '9') {
            d.digits[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[i - 1];
        }
    }
    // Restores the form other functions rely on: no trailing zeros, and empty digits exactly when
    // the value is zero.
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.point = 0;
}

// The integer digits ("" for zero) and the fraction digits of a decimal.
std::string integerDigits(const Decimal& d) {
    std::string out;
    // Stored digits have lost their trailing zeros, so places beyond them are filled again: "12"
    // with point 4 gives "1200". A value below 1 gives an empty string.
    for (int i = 0; i < d.point; ++i)
        out += i < static_cast<int>(d.digits.size()) ? d.digits[i] : '0';
    return out;
}

std::string fractionDigits(const Decimal& d, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Negative for the zeros between the point and the first stored digit: "123" with point -2
        // gives "001" for three places.
        const int index = d.point + i;
        out += (index >= 0 && index < static_cast<int>(d.digits.size())) ? d.digits[index] : '0';
    }
    return out;
}

std::string withGrouping(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // Groups are counted from the right end: in "1234567" a separator goes before positions 1
        // and 4, where 6 and 3 digits remain.
        if (i > 0 && (n - i) % 3 == 0)
            out += thousandsSeparator();
        out += digits[i];
    }
    return out;
}

// One section of a numeric format, read into its parts.
struct NumberPattern {
    enum class Kind { Literal, IntDigit, Point, FracDigit, Exponent };
    struct Token {
        Kind kind;
        std::string text; // literal text; for Exponent "E+" / "E-" / "e+" / "e-"
        int index = 0;     // placeholder number
    };
    std::vector<Token> tokens;
    // minInt counts the places from the first '0' to the end, whatever they are: "#0##" has 4
    // places and needs at least 3 digits.
    int intPlaces = 0, minInt = 0;
    int fracPlaces = 0, minFrac = 0;
    int expMinDigits = 0;
    bool grouping = false, percent = false, exponent = false;
    int scaleThousands = 0;
};

NumberPattern readPattern(std::string_view p) {
    NumberPattern r;
    bool afterPoint = false;
    int firstIntZero = -1;
    auto literal = [&](std::string_view text) {
        if (!r.tokens.empty() && r.tokens.back().kind == NumberPattern::Kind::Literal)
            r.tokens.back().text += text;
        else
            r.tokens.push_back({NumberPattern::Kind::Literal, std::string(text)});
    };
    for (size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (c == '"') {
            const auto end = p.find('"', i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text.
            literal(p.substr(i + 1, (end == std::string_view::npos ? p.size() : end) - i - 1));
            i = end == std::string_view::npos ? p.size() : end;
        } else if (c == '\\' && i + 1 < p.size()) {
            literal(p.substr(++i, 1));
        } else if ((c == '0' || c == '#') && !r.exponent) {
            if (afterPoint) {
                r.tokens.push_back({NumberPattern::Kind::FracDigit, {}, r.fracPlaces++});
                // The last '0' sets the minimum, so any '#' before it is forced to show as well:
                // ".0#0" always prints three decimals.
                if (c == '0')
                    r.minFrac = r.fracPlaces;
            } else {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = r.intPlaces;
                r.tokens.push_back({NumberPattern::Kind::IntDigit, {}, r.intPlaces++});
            }
        } else if (c == '.' && !afterPoint && !r.exponent) {
            afterPoint = true;
            r.tokens.push_back({NumberPattern::Kind::Point, {}});
        } else if (c == ',' && !afterPoint && !r.exponent && r.intPlaces > 0) {
            // A run of commas followed by a placeholder turns on grouping; otherwise each comma
            // divides the value by 1000. "#,##0,," does both, showing 1234567890 as 1,235. Commas
            // before the first integer placeholder or after the point don't come here and are
            // literals.
            size_t j = i;
            while (j < p.size() && p[j] == ',')
                ++j;
            if (j < p.size() && (p[j] == '0' || p[j] == '#')) {
                r.grouping = true;
            } else {
                r.scaleThousands += static_cast<int>(j - i);
            }
            // Stops on the last comma, because the loop's own increment moves past it.
            i = j - 1;
        } else if ((c == 'E' || c == 'e') && !r.exponent && i + 2 < p.size() && (p[i + 1] == '+' || p[i + 1] == '-') &&
                   (p[i + 2] == '0' || p[i + 2] == '#')) {
            r.exponent = true;
            r.tokens.push_back({NumberPattern::Kind::Exponent, std::string(p.substr(i, 2))});
            i += 2;
            for (; i < p.size() && (p[i] == '0' || p[i] == '#'); ++i)
                if (p[i] == '0')
                    ++r.expMinDigits;
            // The inner loop ended one past the last exponent placeholder; the outer increment
            // would skip a character without this step.
            --i;
        } else {
            // The sign is printed as well as scaling the value by 100. A quoted or escaped '%' is
            // handled above and only prints.
            if (c == '%')
                r.percent = true;
            literal(p.substr(i, 1));
        }
    }
    r.minInt = firstIntZero < 0 ? 0 : r.intPlaces - firstIntZero;
    return r;
}

// withSign is false for a section chosen by sign, because such a pattern supplies its own minus or
// parentheses.
std::string formatSection(double value, const NumberPattern& p, bool withSign) {
    double v = std::fabs(value);
    if (p.percent)
        v *= 100;
    for (int i = 0; i < p.scaleThousands; ++i)
        v /= 1000;
    Decimal d = toDecimal(v);
    int exponent = 0;
    // Moves the point so that the integer placeholders are filled: 12345 under "0.00E+00" has
    // point 5, so the exponent is 4 and the mantissa rounds to 1.23. Zero has no digits to shift
    // and keeps exponent 0.
    if (p.exponent && !d.digits.empty()) {
        const int places = std::max(p.intPlaces, 1);
        exponent = d.point - places;
        d.point = places;
        roundDecimal(d, p.fracPlaces, false);
        // 9.999 under "0.00E+00" rounds to 10, so the point goes back by one and the exponent up
        // by one, giving 1.00E+01.
        if (d.point > places) { // rounding carried into a new digit
            ++exponent;
            d.point = places;
        }
    } else {
        roundDecimal(d, p.fracPlaces, false);
    }
    std::string intDigits = integerDigits(d);
    while (static_cast<int>(intDigits.size()) < p.minInt)
        intDigits.insert(intDigits.begin(), '0');
    std::string frac = fractionDigits(d, p.fracPlaces);
    // Drops the zeros that only '#' places would show: 1.5 under "0.0##" keeps "5" of "500".
    while (static_cast<int>(frac.size()) > p.minFrac && frac.back() == '0')
        frac.pop_back();
    // Comes after the zero padding, so that padded digits are grouped too: 5 under "0,000" gives
    // "0,005".
    if (p.grouping)
        intDigits = withGrouping(intDigits);

    std::string out;
    // Looks at the rounded digits, so -0.001 under "0.00" prints without a minus.
    if (withSign && value < 0 && !d.digits.empty())
        out += '-';
    const int length = static_cast<int>(intDigits.size());
    for (const auto& t : p.tokens) {
        switch (t.kind) {
        case NumberPattern::Kind::Literal:
            out += t.text;
            break;
        case NumberPattern::Kind::IntDigit:
            if (p.grouping) {
                // Separators make the text longer than the digit count, so digits can't be matched
                // to placeholders one by one; the first placeholder prints the whole number.
                if (t.index == 0)
                    out += intDigits;
            } else if (length >= p.intPlaces) {
                // The first placeholder also takes the surplus digits: 12345 under "00-00" puts
                // "12" at the first, then '3', the dash and "45", giving "123-45".
                if (t.index == 0)
                    out += intDigits.substr(0, length - p.intPlaces + 1);
                else
                    out += intDigits[length - p.intPlaces + t.index];
            } else if (t.index >= p.intPlaces - length) {
                // With fewer digits than placeholders the digits align to the right, and the
                // leading placeholders print nothing.
                out += intDigits[t.index - (p.intPlaces - length)];
            }
            break;
        case NumberPattern::Kind::Point:
            // A pattern such as ".00" has no integer placeholder to print these digits, so 12.5
            // gets its "12" here.
            if (p.intPlaces == 0)
                out += intDigits;
            out += g_decimalSeparator;
            break;
        case NumberPattern::Kind::FracDigit:
            if (t.index < static_cast<int>(frac.size()))
                out += frac[t.index];
            break;
        case NumberPattern::Kind::Exponent: {
            out += t.text[0];
            // "E-" shows a sign only for negative exponents, "E+" shows one in both cases.
            if (exponent < 0)
                out += '-';
            else if (t.text[1] == '+')
                out += '+';
            std::string e = std::to_string(std::abs(exponent));
            while (static_cast<int>(e.size()) < p.expMinDigits)
                e.insert(e.begin(), '0');
            out += e;
            break;
        }
        }
    }
    return out;
}

// Splits at semicolons that are neither quoted nor escaped. The result has at least one section,
// even for an empty pattern, and its views point into the caller's text.
std::vector<std::string_view> formatSections(std::string_view pattern) {
    std::vector<std::string_view> sections;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '"')
            quoted = !quoted;
        else if (pattern[i] == '\\')
            ++i;
        else if (pattern[i] == ';' && !quoted) {
            sections.push_back(pattern.substr(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(pattern.substr(start));
    return sections;
}

// A numeric format read into its sections; the negative and zero ones only when given.
struct ReadFormat {
    NumberPattern positive;
    std::optional<NumberPattern> negative;
    std::optional<NumberPattern> zero;
};

// The formats read so far on this thread, by pattern text: a grid fill formats thousands of
// values with one pattern. Programs use a handful of patterns; the bound keeps patterns made
// from data from piling up.
const ReadFormat& readFormat(std::string_view pattern) {
    constexpr size_t kMostPatterns = 64;
    // The transparent comparator lets find take the string_view without building a string. The
    // returned reference stays valid through later insertions but not through clear, so it mustn't
    // be held across another call on this thread.
    thread_local std::map<std::string, ReadFormat, std::less<>> formats;
    if (const auto found = formats.find(pattern); found != formats.end())
        return found->second;
    if (formats.size() >= kMostPatterns)
        formats.clear();
    const auto sections = formatSections(pattern);
    ReadFormat format{readPattern(sections[0]), std::nullopt, std::nullopt};
    // An empty section counts as not given: under "0;;" a negative value falls back to the
    // positive section and gets its minus there.
    if (sections.size() >= 2 && !sections[1].empty())
        format.negative = readPattern(sections[1]);
    if (sections.size() >= 3 && !sections[2].empty())
        format.zero = readPattern(sections[2]);
    return formats.emplace(std::string(pattern), std::move(format)).first->second;
}

// Up to `digits` significant digits; the exponent form once the exponent reaches `digits` or
// falls below -4, as VB prints Singles and Doubles.
std::string numberToString(double value, int digits) {
    // Covers negative zero too, which "%G" would print as "-0".
    if (value == 0)
        return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    std::string out(buffer);
    if (g_decimalSeparator != '.')
        std::replace(out.begin(), out.end(), '.', g_decimalSeparator);
    return out;
}

const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

std::string twoDigits(int v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? "0" + s : s;
}

} // namespace

void setDecimalSeparator(char separator) { g_decimalSeparator = separator; }
char decimalSeparator() { return g_decimalSeparator; }

// Overflow and malformed text look the same to the caller; parseNumberOrRaise keeps them apart.
std::optional<double> parseNumber(std::string_view text) {
    double value = 0;
    if (parseText(text, value) != ParseStatus::Ok)
        return std::nullopt;
    return value;
}

// Relies on raise not returning: no value is returned after either call.
double parseNumberOrRaise(std::string_view text) {
    double value = 0;
    switch (parseText(text, value)) {
    case ParseStatus::Ok: return value;
    case ParseStatus::Overflow: raise(err::Overflow);
    case ParseStatus::NotNumber: break;
    }
    raise(err::TypeMismatch);
}

// These conversions forward to Variant and add no check or rounding of their own.
uint8_t CByte(const Variant& value) { return value.toByte(); }
int16_t CInt(const Variant& value) { return value.toInt16(); }
int32_t CLng(const Variant& value) { return value.toInt32(); }
float CSng(const Variant& value) { return value.toSingle(); }
double CDbl(const Variant& value) { return value.toDouble(); }
bool CBool(const Variant& value) { return value.toBool(); }
std::string CStr(const Variant& value) { return value.toString(); }
Date CDate(const Variant& value) { return value.toDate(); }

// Blanks are dropped even between digits, so "1 2 3" reads as 123, and reading stops at the first
// character that doesn't fit: "12abc" gives 12. Only '.' is a decimal point here, whatever
// separator is set.
double Val(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n')
            s += c;
    if (s.size() >= 2 && s[0] == '&') {
        const char kind = static_cast<char>(s[1] | 0x20);
        const int radix = kind == 'h' ? 16 : (kind == 'o' ? 8 : 0);
        if (!radix)
            return 0;
        unsigned long long value = 0;
        bool tooLong = false;
        // The count isn't needed: a prefix without digits leaves value at 0, which is the result
        // wanted.
        readRadixDigits(s, 2, radix, value, tooLong);
        if (tooLong)
            raise(err::Overflow, "Val");
        return radixValue(value);
    }
    std::string n;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        if (s[i] == '-')
            n += '-';
        ++i;
    }
    size_t digits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i, ++digits)
        n += s[i];
    if (i < s.size() && s[i] == '.') {
        n += '.';
        for (++i; i < s.size() && isDigit(s[i]); ++i, ++digits)
            n += s[i];
    }
    if (digits == 0)
        return 0;
    if (i + 1 < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        size_t j = i + 1;
        std::string e = "e";
        if (s[j] == '+' || s[j] == '-')
            e += s[j++];
        const size_t firstDigit = j;
        for (; j < s.size() && isDigit(s[j]); ++j)
            e += s[j];
        // The exponent is gathered apart and joined only if it has digits, so "1e" and "1e+" both
        // read as 1.
        if (j > firstDigit)
            n += e;
    }
    double value = 0;
    if (toDouble(n, value) == ParseStatus::Overflow)
        raise(err::Overflow, "Val");
    return value;
}

// Text is judged by the same parser as CDbl's reading, so "&H10" is numeric and a number too large
// for a double is not. An empty Variant counts as numeric.
bool IsNumeric(const Variant& value) {
    if (value.type() == VarType::String)
        return parseNumber(value.toString()).has_value();
    return value.isEmpty() || value.isNumber();
}

std::string Hex(long value) {
    // Takes both the signed and the unsigned 32-bit range, so -1 and 4294967295 both give
    // FFFFFFFF.
    if (value < -2147483648L || value > 4294967295L)
        raise(err::Overflow, "Hex");
    // Where long has 64 bits, a negative value would otherwise print 16 digits.
    const auto bits = static_cast<unsigned long>(value) & 0xFFFFFFFFUL;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%lX", bits);
    return buffer;
}

double roundHalfEven(double value) {
    const double r = std::round(value); // halves away from zero
    // A half is exact in binary, so comparing with == is sound. Halving then leaves .25 or .75,
    // which never ties: 2.5 gives 2 * round(1.25) = 2 and 3.5 gives 2 * round(1.75) = 4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return r;
}

namespace {

int32_t toLongOrRaise(double whole) {
    // Written as a negated range test so that NaN fails it too. The check must come before the
    // cast, which is undefined for values outside int32_t.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        raise(err::Overflow);
    return static_cast<int32_t>(whole);
}

} // namespace

// The fraction goes before the range check, so 2147483647.5 still fits here but overflows in
// CeilToLong.
int32_t FixToLong(double value) { return toLongOrRaise(std::trunc(value)); }

int32_t CeilToLong(double value) { return toLongOrRaise(std::ceil(value)); }

double Round(double value, int digits) {
    if (digits < 0)
        raise(err::InvalidProcedureCall, "Round");
    if (!std::isfinite(value))
        return value;
    if (digits == 0)
        return roundHalfEven(value);
    // Ties are judged on 15 significant decimal digits, not on the binary value: 2.675 is stored
    // slightly below the half, yet rounds to 2.68 at two digits because its digits are "2675" and
    // 7 is odd.
    Decimal d = toDecimal(std::fabs(value));
    roundDecimal(d, digits, true);
    if (d.digits.empty())
        return 0;
    // Rebuilds the number from Decimal's own form, 0.digits x 10^point: "268" with point 1 becomes
    // "0.268e1", read back as 2.68.
    const std::string text = "0." + d.digits + "e" + std::to_string(d.point);
    double result = 0;
    std::from_chars(text.data(), text.data() + text.size(), result);
    return value < 0 ? -result : result;
}

std::string Format(double value, std::string_view pattern) {
    if (pattern.empty() || !std::isfinite(value))
        return doubleToString(value);
    const ReadFormat& format = readFormat(pattern);
    // The section is picked from the value before rounding, so a tiny negative uses the negative
    // section even if it prints as zero. Under "0;(0)", -5 gives "(5)".
    if (value < 0 && format.negative)
        return formatSection(value, *format.negative, false);
    if (value == 0 && format.zero)
        return formatSection(value, *format.zero, false);
    return formatSection(value, format.positive, true);
}

std::string doubleToString(double value) { return numberToString(value, 15); }

std::string singleToString(float value) { return numberToString(value, 7); }

std::string formatDate(Date date, std::string_view pattern) {
    const DateParts p = date.parts();
    const int second = static_cast<int>(p.second);
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        const char c = pattern[i];
        // The length of the run of one letter selects the form, and case matters: 'M' is the month
        // and 'm' the minute.
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        switch (c) {
        case 'd':
            out += run >= 2 ? twoDigits(p.day) : std::to_string(p.day);
            break;
        case 'M':
            if (run >= 4)
                out += MonthNames[p.month - 1];
            else if (run == 3)
                out += std::string(MonthNames[p.month - 1]).substr(0, 3);
            else
                out += run == 2 ? twoDigits(p.month) : std::to_string(p.month);
            break;
        case 'y':
            // One or two letters give the year within its century, so 2005 prints as "05"; three
            // or more give it in full.
            out += run >= 3 ? std::to_string(p.year) : twoDigits(p.year % 100);
            break;
        case 'h': {
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            const int h = p.hour % 12 == 0 ? 12 : p.hour % 12;
            out += run >= 2 ? twoDigits(h) : std::to_string(h);
            break;
        }
        case 'H':
            out += run >= 2 ? twoDigits(p.hour) : std::to_string(p.hour);
            break;
        case 'm':
            out += run >= 2 ? twoDigits(p.minute) : std::to_string(p.minute);
            break;
        case 's':
            out += run >= 2 ? twoDigits(second) : std::to_string(second);
            break;
        case 't':
            out += p.hour < 12 ? (run >= 2 ? "AM" : "A") : (run >= 2 ? "PM" : "P");
            break;
        case '"':
        case '\'': {
            const auto end = pattern.find(c, i + 1);
            out += pattern.substr(i + 1, (end == std::string_view::npos ? pattern.size() : end) - i - 1);
            // Moves past the closing quote itself and skips the step by run, which would be wrong
            // for a quoted text.
            i = end == std::string_view::npos ? pattern.size() : end + 1;
            continue;
        }
        default:
            out.append(run, c);
        }
        i += run;
    }
    return out;
}

void setDateFormats(std::string shortDate, std::string longTime) {
    g_shortDateFormat = std::move(shortDate);
    g_longTimeFormat = std::move(longTime);
}

std::string dateToString(Date date) {
    // Whole seconds, as CStr shows them.
    const double v = date.value();
    // Splits toward zero because the time part of a negative date counts away from zero: -1.25 is
    // day -1 plus a quarter day, not day -2 plus three quarters.
    const double days = v < 0 ? std::ceil(v) : std::floor(v);
    const double seconds = std::round(std::fabs(v - days) * 86400.0);
    // Seconds that round up to a full day move to the next day, which is days + 1 for negative
    // dates too. Otherwise the time is put back on the side of zero it came from.
    const Date rounded(seconds >= 86400.0 ? days + 1 : (v < 0 ? days - seconds / 86400.0 : days + seconds / 86400.0));
    // Day zero stands for a time without a date. The tests below print only the date at midnight,
    // but a value of 0 still prints its time, "12:00:00 AM" with the initial format.
    const bool hasDate = rounded.datePart().value() != 0;
    const bool hasTime = rounded.timePart().value() != 0;
    if (hasDate && !hasTime)
        return formatDate(rounded, g_shortDateFormat);
    if (!hasDate)
        return formatDate(rounded, g_longTimeFormat);
    return formatDate(rounded, g_shortDateFormat) + " " + formatDate(rounded, g_longTimeFormat);
}

} // namespace com
