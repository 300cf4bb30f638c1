/*
 * Turns raw bytes into a HART frame and a frame back into bytes. Reading walks a position from the
 * preambles to the check byte and tests the remaining length before each variable part; writing
 * appends the same parts in the same order. Both take the checksum from the delimiter on, so
 * preambles never enter it.
 */
#include "frame/device/HartFrame.h"

namespace frame {

namespace {

constexpr uint8_t kFrameTypeMask = 0x07;
// Bits 6 and 5 count expansion bytes after the address, bits 4 and 3 name the physical layer
// type; frames of an asynchronous physical layer without expansion bytes leave them 0.
constexpr uint8_t kExpansionAndLayerMask = 0x78;
constexpr std::size_t kShortAddressBytes = 1;
constexpr std::size_t kLongAddressBytes = 5;

} // namespace

std::optional<HartFrame> HartFrame::read(std::span<const uint8_t> bytes, uint8_t frameType) {
    std::size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] == kPreamble)
        ++pos;
    if (pos < kFewestPreambles || pos >= bytes.size())
        return std::nullopt;
    HartFrame frame;
    frame.delimiter = bytes[pos];
    if ((frame.delimiter & kFrameTypeMask) != frameType || (frame.delimiter & kExpansionAndLayerMask) != 0)
        return std::nullopt;
    // Kept because the checksum below starts at the delimiter, while pos moves on.
    const std::size_t start = pos;
    // The delimiter alone fixes the address length: 0x82 means five bytes, 0x02 one.
    const std::size_t addressBytes = frame.isLong() ? kLongAddressBytes : kShortAddressBytes;
    // delimiter, address, command and byte count
    if (bytes.size() < start + 1 + addressBytes + 2)
        return std::nullopt;
    pos = start + 1;
    frame.address.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                         bytes.begin() + static_cast<std::ptrdiff_t>(pos + addressBytes));
    pos += addressBytes;
    frame.command = bytes[pos++];
    const std::size_t count = bytes[pos++];
    // The extra 1 is the check byte, which the byte count leaves out.
    if (bytes.size() < pos + count + 1)
        return std::nullopt;
    frame.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pos + count));
    pos += count;
    // A mismatch still yields a frame, so the caller can answer it with a communication error.
    frame.checksumOk = checksum(bytes.subspan(start, pos - start)) == bytes[pos];
    return frame;
}

HartBytes HartFrame::write(int preambles) const {
    HartBytes out(static_cast<std::size_t>(preambles), kPreamble);
    out.reserve(out.size() + 4 + address.size() + data.size());
    const std::size_t start = out.size();
    out.push_back(delimiter);
    out.insert(out.end(), address.begin(), address.end());
    out.push_back(command);
    out.push_back(static_cast<uint8_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    // Must come last, as it covers what has been appended since start.
    out.push_back(checksum(std::span<const uint8_t>(out).subspan(start)));
    return out;
}

uint8_t HartFrame::checksum(std::span<const uint8_t> bytes) {
    uint8_t sum = 0;
    for (uint8_t b : bytes)
        sum ^= b;
    return sum;
}

} // namespace frame
