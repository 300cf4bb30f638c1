#include "core/hart/detail/JoinKey.h"

#include "com/Conversions.h"
#include "os/SecretTexts.h"
#include "xml/HexBinary.h"

namespace PandevDtm::detail {

namespace {

constexpr std::size_t kSecretKeyBytes = 4;

} // namespace

void RegisterKeyValue(const std::vector<uint8_t>& key) {
    if (key.size() < kSecretKeyBytes)
        return;
    os::SecretTexts::add(xml::hexEncode(key));
    os::SecretTexts::add(UnpaddedHex(key.data(), key.size()));
}

std::string UnpaddedHex(const uint8_t* bytes, std::size_t count) {
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        text += com::Hex(bytes[i]);
    return text;
}

} // namespace PandevDtm::detail
