/*
 * Reads what the registry records about an installed product. A braced product code is checked and
 * rearranged into the packed form that names the product's key, and a property is then read from
 * the key built around it. ProductInfo expects the code already packed, so PackedProductCode has
 * to run first.
 */
#include "os/Installer.h"

#include "os/Registry.h"

#include <cctype>

namespace os {

namespace {

constexpr std::string_view kProductsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData\\S-1-5-18\\Products\\";
constexpr std::string_view kPropertiesKey = "\\InstallProperties";

std::string_view recordedName(std::string_view property) {
    if (property == "ProductName")
        return "DisplayName";
    if (property == "VersionString")
        return "DisplayVersion";
    // Other names pass through as a view of the caller's own text, which must outlive the result.
    return property;
}

} // namespace

std::string Installer::PackedProductCode(std::string_view productCode) {
    constexpr size_t kLength = 38; // "{" 8 "-" 4 "-" 4 "-" 4 "-" 12 "}"
    if (productCode.size() != kLength || productCode.front() != '{' || productCode.back() != '}')
        return {};
    std::string digits;
    for (size_t i = 1; i + 1 < kLength; ++i) {
        const char c = productCode[i];
        // Positions count the opening brace, so the first dash follows eight digits at 9; a dash
        // missing here or standing elsewhere yields an empty result.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        if (dash != (c == '-') || (!dash && !std::isxdigit(static_cast<unsigned char>(c))))
            return {};
        if (!dash)
            digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // {12345678-9ABC-DEF0-1234-56789ABCDEF0} becomes 87654321CBA90FED21436587A9CBED0F: three
    // groups reversed whole, then each remaining pair swapped.
    std::string packed;
    packed.append(digits.rbegin() + 24, digits.rend());          // the first 8 digits, reversed
    packed.append(digits.rbegin() + 20, digits.rbegin() + 24);   // the next 4
    packed.append(digits.rbegin() + 16, digits.rbegin() + 20);   // the next 4
    for (size_t i = 16; i < digits.size(); i += 2) {
        packed += digits[i + 1];
        packed += digits[i];
    }
    return packed;
}

std::string Installer::InstallPropertiesKey(std::string_view packedProductCode) {
    std::string key(kProductsKey);
    key += packedProductCode;
    key += kPropertiesKey;
    return key;
}

std::optional<std::string> Installer::ProductInfo(std::string_view packedProductCode, std::string_view property) {
    return Registry().readString(Registry::Root::LocalMachine, InstallPropertiesKey(packedProductCode),
                                 recordedName(property));
}

} // namespace os
