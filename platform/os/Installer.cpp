#include "os/Installer.h"

#include "os/Registry.h"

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
    return property;
}

} // namespace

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
