/*
 * Keeps time by storing a reading together with the loop time at which it held, and adds the
 * elapsed loop time when asked.
 */
#include "frame/device/HartClock.h"

#include "com/Date.h"
#include "os/Clock.h"
#include "os/MessageLoop.h"

#include <algorithm>

namespace frame {

HartClock::HartClock() : m_baseMs(loopMs()) {}

HartClock::Reading HartClock::now() const {
    // A clock swapped under a running loop may start lower; the device's clock never runs back.
    const int64_t elapsedMs = std::max<int64_t>(0, loopMs() - m_baseMs);
    // The stored time of day goes in before the split into days, so midnight carries over: set one
    // second before midnight and read three seconds later, this gives 1 day and 64000 ticks.
    const uint64_t ticks = static_cast<uint64_t>(elapsedMs) * HartEncoding::kTicksPerMs + m_base.ticks;
    const uint64_t days = ticks / HartEncoding::kTicksPerDay;
    Reading reading{m_base.date, static_cast<uint32_t>(ticks % HartEncoding::kTicksPerDay)};
    if (days > 0) {
        const com::Date base = com::Date::fromParts(m_base.date.year, m_base.date.month, m_base.date.day);
        const com::DateParts parts = com::Date(base.value() + static_cast<double>(days)).parts();
        reading.date = {parts.day, parts.month, parts.year};
    }
    return reading;
}

void HartClock::set(const Reading& reading) {
    m_base = reading;
    // Must change together with m_base, or now() would add the old span to the new reading.
    m_baseMs = loopMs();
    m_lastSet = reading;
    m_isSet = true;
}

int64_t HartClock::loopMs() {
    return os::MessageLoop::current().clock()->nowMs();
}

} // namespace frame
