#pragma once

#include "frame/device/HartEncoding.h"

#include <cstdint>
#include <optional>
#include <span>

namespace frame {

// One frame of the HART data-link layer:
//
//   preambles (0xFF) | delimiter | address (1 or 5 bytes) | command | byte count | data | check byte
//
// The delimiter tells the address form (bit 7: the 5-byte unique address, else the 1-byte
// polling address) and the frame type in bits 2 to 0 (2 master to device, 6 device to master).
// The first address byte carries the master in bit 7 (1: primary) and burst mode in bit 6.
// The check byte is the XOR of every byte from the delimiter to the last data byte. In a
// device's answer the data start with the two status bytes.
struct HartFrame {
    static constexpr uint8_t kPreamble = 0xFF;
    static constexpr uint8_t kLongAddress = 0x80;
    static constexpr uint8_t kMasterToDevice = 0x02;
    static constexpr uint8_t kDeviceToMaster = 0x06;
    static constexpr uint8_t kPrimaryMaster = 0x80;
    static constexpr uint8_t kBurstMode = 0x40;
    // A device needs at least this many preambles to find the start of a frame.
    static constexpr int kFewestPreambles = 2;

    uint8_t delimiter = kMasterToDevice;
    HartBytes address;
    uint8_t command = 0;
    HartBytes data;
    // False when the check byte that came with the frame did not match.
    bool checksumOk = true;

    bool isLong() const { return (delimiter & kLongAddress) != 0; }
    bool fromPrimaryMaster() const { return !address.empty() && (address[0] & kPrimaryMaster) != 0; }

    // Reads a frame of the given type (kMasterToDevice or kDeviceToMaster, either address form).
    // Nothing when the bytes are no such frame: too few preambles, another frame type, expansion
    // bytes, or fewer bytes than the byte count announces. Bytes after the check byte are ignored.
    static std::optional<HartFrame> read(std::span<const uint8_t> bytes, uint8_t frameType);
    // The frame's bytes, preambles and check byte included; the delimiter and address as set.
    HartBytes write(int preambles) const;

    static uint8_t checksum(std::span<const uint8_t> bytes);
};

} // namespace frame
