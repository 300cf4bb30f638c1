#pragma once

#include "com/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com {

// The process-wide decimal separator used when numbers become text and text becomes numbers
// (except Val, which always reads "."); os::Locale drives it. Default ".".
void setDecimalSeparator(char separator);
char decimalSeparator();

// VB conversions. CByte/CInt/CLng round halves to even; CByte takes 0 to 255 (so True, -1, is an
// overflow); CSng rounds to the nearest Single and overflows beyond its largest.
// Errors: 13 type mismatch, 6 overflow, 94 Null.
uint8_t CByte(const Variant& value);
int16_t CInt(const Variant& value);
int32_t CLng(const Variant& value);
float CSng(const Variant& value);
double CDbl(const Variant& value);
bool CBool(const Variant& value);
std::string CStr(const Variant& value);
Date CDate(const Variant& value);

// The leading number of a text: blanks, tabs and line feeds are skipped everywhere, "&H" and
// "&O" prefixes read hexadecimal and octal; 0 when the text starts with no number.
double Val(std::string_view text);
// True when CDbl would succeed (Empty, numbers, Booleans and numeric text).
bool IsNumeric(const Variant& value);
// The number a text stands for under CDbl's rules; nullopt when it is none.
std::optional<double> parseNumber(std::string_view text);
// The same, raising 13 for no number and 6 for one too large for a double.
double parseNumberOrRaise(std::string_view text);

// Upper-case hexadecimal without leading zeros; negative values as 32-bit two's complement.
// Raises 6 outside -2^31 .. 2^32-1.
std::string Hex(long value);
// Rounds to `digits` decimals, halves to even.
double Round(double value, int digits = 0);
// Rounds a double to an integer, halves to even (the rule of CInt and CLng).
double roundHalfEven(double value);
// Toward zero and toward plus infinity, to a Long; 6 beyond the Long range or for no number.
int32_t FixToLong(double value);
int32_t CeilToLong(double value);

// Numeric formats: digit placeholders "0" and "#", "." decimal point, "," thousands grouping,
// "E+00"/"E-00" exponents, "%" and literal text; up to three sections "positive;negative;zero".
// Halves round away from zero, as VB's Format does.
std::string Format(double value, std::string_view pattern);

// A double as CStr prints it: up to 15 significant digits, "1E+20", "-1.5E-07".
std::string doubleToString(double value);
// A Single as CStr prints it: up to 7 significant digits, "0.1", "3.402823E+38".
std::string singleToString(float value);

} // namespace com

namespace com {

// Date texts: "d", "dd", "M", "MM", "MMM", "MMMM", "yy", "yyyy", "h", "hh" (12-hour), "H", "HH",
// "m", "mm", "s", "ss", "tt" (AM/PM), quoted or other characters literal.
std::string formatDate(Date date, std::string_view pattern);
// The patterns CStr uses for dates (default "M/d/yyyy" and "h:mm:ss tt"); os::Locale drives them.
void setDateFormats(std::string shortDate, std::string longTime);
// A date as CStr prints it: the date alone when the time is midnight, the time alone on day zero.
std::string dateToString(Date date);

} // namespace com
