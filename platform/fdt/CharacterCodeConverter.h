#pragma once
// Turns a character code into its one-character text and a character into its code, as the
// country code of a HART device needs it: COUNTRY_CODE holds the two letters of a country as
// their codes of two decimal digits each ("DE" as 6869). The code is the character's Unicode
// code point, which for the letters is their ASCII code.

#include "com/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fdt {

class CharacterCodeConverter : public com::Object {
public:
    // 68 gives "D". Raises 5 for a code that is no character (a negative one).
    std::string character(std::int16_t code) const;
    // The code of the text's first character: "D" gives 68. Raises 5 for an empty text.
    std::int32_t code(std::string_view text) const;
};

} // namespace fdt
