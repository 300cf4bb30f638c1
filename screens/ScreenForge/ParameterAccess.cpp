#include "ScreenForge/ParameterAccess.h"

#include "common/ValueTexts.h"

#include "com/Conversions.h"
#include "com/Variant.h"

#include <algorithm>
#include <cmath>

namespace ScreenForge::ParameterAccess {

namespace {

constexpr std::string_view kExponentPattern = "#.##############################e+0";
constexpr double kLargestByte = 255.0;

// 2^63 as fifteen significant digits read back.
double largestUnsigned() {
    static const double largest = com::CDbl(com::Variant("9.22337203685478E+18"));
    return largest;
}

// A number in the locale's notation is read whole (as a double, so that large values clamp
// instead of overflowing), rounded halves to even; any other text by its leading number.
double numberOfText(const std::string& text) {
    const com::Variant value(text);
    if (com::IsNumeric(value))
        return com::roundHalfEven(com::CDbl(value));
    return com::Val(text);
}

std::string wholeNumberText(double value) { return com::CStr(com::Variant(std::trunc(value))); }

bool writtenWithExponent(const std::string& text) { return text.find_first_of("eE") != std::string::npos; }

} // namespace

std::string HexDigitText(const std::string& text) { return controls::HexDigitsOnly(com::Variant(text)); }

std::string ByteValueText(const std::string& text) {
    return wholeNumberText(std::clamp(numberOfText(text), 0.0, kLargestByte));
}

std::string UnsignedText(const std::string& text) {
    const double value = std::trunc(std::clamp(numberOfText(text), 0.0, largestUnsigned()));
    if (writtenWithExponent(text))
        return com::Format(value, kExponentPattern);
    return wholeNumberText(value);
}

std::string PackedAsciiText(const std::string& text) {
    return com::CStr(controls::PrintableUpperText(com::Variant(text)));
}

} // namespace ScreenForge::ParameterAccess
