#pragma once

#include "frame/device/HartEncoding.h"

#include <cstdint>

namespace frame {

// The real-time clock of the simulated device. It runs on the message loop's clock, so in a
// test it runs in manual time. Until it is set it counts from 1 January 1900 and says that it
// is uninitialised.
class HartClock {
public:
    // A date and a time of day in HART ticks (1/32 ms).
    struct Reading {
        HartDate date;
        uint32_t ticks = 0;
    };
    // Real-time clock flag: the clock has not been set since power-up.
    static constexpr uint8_t kUninitialized = 0x02;

    HartClock();

    Reading now() const;
    void set(const Reading& reading);
    // What the clock was last set to; all zero until it is set.
    const Reading& lastSet() const { return m_lastSet; }
    uint8_t flags() const { return m_isSet ? 0 : kUninitialized; }

private:
    static int64_t loopMs();

    Reading m_base;
    int64_t m_baseMs;
    Reading m_lastSet{{0, 0, 1900}, 0};
    bool m_isSet = false;
};

} // namespace frame
