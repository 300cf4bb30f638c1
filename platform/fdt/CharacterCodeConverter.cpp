#include "fdt/CharacterCodeConverter.h"

#include "com/Error.h"
#include "com/Strings.h"

namespace fdt {

std::string CharacterCodeConverter::character(std::int16_t code) const {
    if (code < 0)
        com::raise(com::err::InvalidProcedureCall, "CharacterCodeConverter", "No character has a negative code");
    return com::ChrW(static_cast<char32_t>(code));
}

std::int32_t CharacterCodeConverter::code(std::string_view text) const {
    return static_cast<std::int32_t>(com::AscW(text));
}

} // namespace fdt
