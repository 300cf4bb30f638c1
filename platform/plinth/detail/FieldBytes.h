#pragma once
// The byte-level rules both HART converters share: fields inside a data array, most
// significant byte first.

#include <cstdint>
#include <string_view>
#include <vector>

namespace plinth::detail {

// Raises 9 (subscript out of range) when the field of that length at the position does not lie
// wholly inside an array of that size.
void checkField(std::size_t size, int32_t position, int32_t length, std::string_view source);

// The value in length bytes, most significant first; the caller has checked the field and that
// the value fits.
void writeBigEndian(std::vector<uint8_t>& bytes, int32_t position, uint64_t value, int32_t length);
// length is at most 8.
uint64_t readBigEndian(const std::vector<uint8_t>& bytes, int32_t position, int32_t length);

} // namespace plinth::detail
