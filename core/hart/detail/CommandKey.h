#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace PandevDtm::detail {

// The key of a command: the number in decimal, a hyphen and the extension as written ("3-0";
// "3-" for an empty extension).
inline std::string commandKey(int16_t number, std::string_view extension) {
    std::string key = std::to_string(number);
    key += '-';
    key += extension;
    return key;
}

} // namespace PandevDtm::detail
