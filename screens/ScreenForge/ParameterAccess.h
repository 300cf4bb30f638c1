#pragma once
// The designer's value text helpers: what a typed or picked argument value becomes before a
// command stores it. Free functions without state; a failed conversion raises to the caller.

#include <string>

namespace ScreenForge::ParameterAccess {

// The upper-case form of each character that is a hexadecimal digit, the others dropped.
std::string HexDigitText(const std::string& text);
// A whole number 0 to 255: a number in the locale's notation rounded (halves to even), any other
// text by the number it begins with; then clamped, the fraction dropped.
std::string ByteValueText(const std::string& text);
// A whole number 0 to 2^63 read as ByteValueText reads it, written with up to 15 significant
// digits; a text written with an exponent keeps the exponent form ("1e3" gives "1.e+3").
std::string UnsignedText(const std::string& text);
// The upper-case form of each character that HART packed ASCII carries (codes 32 to 95).
std::string PackedAsciiText(const std::string& text);

} // namespace ScreenForge::ParameterAccess
