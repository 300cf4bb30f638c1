#pragma once
// The installer's product query: a property of an installed product, read from the per-machine
// install properties the installer records for each product (in the registry stand-in).

#include <optional>
#include <string>
#include <string_view>

namespace os {

class Installer {
public:
    // The packed form under which the installer records a product code ("{GUID}"): each of the
    // first three groups reversed, then each byte of the rest with its two digits swapped.
    // Empty for a text that is no product code.
    static std::string PackedProductCode(std::string_view productCode);
    // Where the install properties of the product with this packed code lie, below the local machine.
    static std::string InstallPropertiesKey(std::string_view packedProductCode);
    // The property of the product: "ProductName" reads the recorded display name, "VersionString"
    // the display version, any other property the value of its own name. Nothing for a product
    // or a property the installer did not record.
    static std::optional<std::string> ProductInfo(std::string_view packedProductCode, std::string_view property);
};

} // namespace os
