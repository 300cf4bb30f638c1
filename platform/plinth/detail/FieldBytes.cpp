/*
 * Checks field bounds and moves unsigned integers to and from byte arrays; the read and write
 * loops rely on checkField having passed.
 */
#include "plinth/detail/FieldBytes.h"

#include "com/Error.h"

#include <string>

namespace plinth::detail {

void checkField(std::size_t size, int32_t position, int32_t length, std::string_view source) {
    // Negatives are rejected before the casts, which would turn them into huge sizes. A two-byte
    // field at position 3 of 4 bytes fails, since 5 exceeds 4.
    if (position < 0 || length < 0 || static_cast<std::size_t>(position) + static_cast<std::size_t>(length) > size)
        com::raise(com::err::SubscriptOutOfRange, std::string(source),
                   "A field of " + std::to_string(length) + " bytes at " + std::to_string(position) +
                       " leaves the data of " + std::to_string(size) + " bytes");
}

void writeBigEndian(std::vector<uint8_t>& bytes, int32_t position, uint64_t value, int32_t length) {
    // Fills from the last byte backwards: 0x1234 stores 34, then 12 before it.
    for (int32_t index = position + length - 1; index >= position; --index) {
        bytes[static_cast<std::size_t>(index)] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

uint64_t readBigEndian(const std::vector<uint8_t>& bytes, int32_t position, int32_t length) {
    uint64_t value = 0;
    for (int32_t index = position; index < position + length; ++index)
        value = value << 8 | bytes[static_cast<std::size_t>(index)];
    return value;
}

} // namespace plinth::detail
