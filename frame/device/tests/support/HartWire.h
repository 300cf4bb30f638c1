#pragma once
// Request frames as a master writes them and answers as a master reads them, written out here
// byte by byte: the device's tests check its own frame code instead of reusing it.

#include <array>
#include <cstdint>
#include <vector>

namespace frame::testing {

using Bytes = std::vector<uint8_t>;

// The default device's unique address: expanded device type 0xFA01 (its low 14 bits) and device id 1.
constexpr std::array<uint8_t, 5> kDefaultAddress{0x3A, 0x01, 0x00, 0x00, 0x01};

inline uint8_t xorOf(const Bytes& bytes, std::size_t from) {
    uint8_t sum = 0;
    for (std::size_t i = from; i < bytes.size(); ++i)
        sum ^= bytes[i];
    return sum;
}

// Five preambles, the frame bytes given and their check byte.
inline Bytes withPreamblesAndCheck(const Bytes& frame) {
    Bytes out(5, 0xFF);
    out.insert(out.end(), frame.begin(), frame.end());
    out.push_back(xorOf(out, 5));
    return out;
}

inline Bytes longRequest(const std::array<uint8_t, 5>& address, uint8_t command, const Bytes& data = {},
                         bool primary = true) {
    Bytes frame{0x82, static_cast<uint8_t>(address[0] | (primary ? 0x80 : 0x00)), address[1], address[2],
                address[3], address[4], command, static_cast<uint8_t>(data.size())};
    frame.insert(frame.end(), data.begin(), data.end());
    return withPreamblesAndCheck(frame);
}

// A device's answer taken apart.
struct Answer {
    int preambles = 0;
    uint8_t delimiter = 0;
    Bytes address;
    uint8_t command = 0;
    uint8_t firstStatus = 0;
    uint8_t deviceStatus = 0;
    Bytes data;
    bool checksumOk = false;
};

inline Answer readAnswer(const Bytes& bytes) {
    Answer a;
    std::size_t pos = 0;
    while (pos < bytes.size() && bytes[pos] == 0xFF)
        ++pos;
    a.preambles = static_cast<int>(pos);
    const std::size_t start = pos;
    a.delimiter = bytes.at(pos++);
    const std::size_t addressBytes = (a.delimiter & 0x80) ? 5 : 1;
    a.address.assign(bytes.begin() + static_cast<long>(pos), bytes.begin() + static_cast<long>(pos + addressBytes));
    pos += addressBytes;
    a.command = bytes.at(pos++);
    const std::size_t count = bytes.at(pos++);
    a.firstStatus = bytes.at(pos);
    a.deviceStatus = bytes.at(pos + 1);
    a.data.assign(bytes.begin() + static_cast<long>(pos + 2), bytes.begin() + static_cast<long>(pos + count));
    pos += count;
    a.checksumOk = pos + 1 == bytes.size() && xorOf(Bytes(bytes.begin(), bytes.end() - 1), start) == bytes.back();
    return a;
}

} // namespace frame::testing
