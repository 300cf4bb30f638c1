#pragma once

#include "com/Variant.h"

#include <string>
#include <string_view>

namespace xml {

// The one table of typed attribute values, keyed by the XDR type names "string", "id",
// "enumeration" (text), "ui1", "ui2", "int" (16-bit integer), "ui4", "i4" (32-bit integer),
// "boolean", "dateTime", "bin.base64" and "bin.hex" (bytes as upper-case hexadecimal digits).

// Text to value as an element reads it. Errors: 6 when a number does not fit the member,
// 13 when the text is no value of the type, 5 for an unknown type name.
com::Variant fromText(std::string_view text, std::string_view xdrType);

// Value to text as the writer renders it: booleans "1"/"0", numbers in decimal (floating-point
// ones by floatingText), dates in ISO 8601 (to the millisecond when the seconds are not whole),
// bytes in Base64 (upper-case hexadecimal for "bin.hex"), texts as they are. An empty type name
// renders the value by its own type. Errors as the value's conversion raises them; 5 for an
// unknown type name.
std::string toText(const com::Variant& value, std::string_view xdrType);

// Floating-point numbers as every writer puts them into a document, in the lexical forms of
// xs:double and xs:float: the shortest text that reads back to the same number ("0.1", "1e+20"),
// "." whatever the locale, and "NaN", "INF", "-INF" for the values without digits.
std::string floatingText(double value);
std::string floatingText(float value);
// Reads those forms, with blanks around and a leading "+"; raises 13 for a text that is no number.
double floatingFromText(std::string_view text);

// True when toText renders a text of that type as it is ("", "string", "id", "enumeration"), so
// a writer holding the text may skip the conversion.
bool writesTextAsIs(std::string_view xdrType);

} // namespace xml
