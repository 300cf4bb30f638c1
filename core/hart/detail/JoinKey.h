#pragma once
// The join key of a wireless device ("KEY_VAL"): only the request packers and the response
// decoding see it, so each registers it as a secret when it passes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PandevDtm::detail {

inline constexpr std::string_view kKeyValue = "KEY_VAL";

// A key of 4 bytes or more is masked in every debugger line and trace file, in both forms the
// system writes: two digits per byte (the data of a document) and each byte's digits without a
// leading zero (the decoded value). A shorter key is no secret: masking it would hide most hex
// texts.
void RegisterKeyValue(const std::vector<uint8_t>& key);
// The bytes in upper-case hexadecimal, each without its leading zero ("0A FF" is "AFF").
std::string UnpaddedHex(const uint8_t* bytes, std::size_t count);

} // namespace PandevDtm::detail
