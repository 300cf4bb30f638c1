/*
 * Counts milliseconds that move only on request and derives the wall time from a base date and the
 * count at which it was set.
 */
#include "os/ManualClock.h"

#include <limits>

namespace os {

namespace {
constexpr double msPerDay = 86400000.0;
}

ManualClock::ManualClock() : ManualClock(com::Date::fromParts(2024, 1, 1)) {}

ManualClock::ManualClock(com::Date wall) : wallBase_(wall) {}

// Dates count in days: 43200000 ms past the base adds 0.5, twelve hours.
com::Date ManualClock::wallDate() const {
    return com::Date(wallBase_.value() + static_cast<double>(nowMs_ - wallBaseMs_) / msPerDay);
}

void ManualClock::sleepUntil(int64_t targetMs) {
    if (targetMs > nowMs_)
        nowMs_ = targetMs;
}

int64_t ManualClock::maxIdleStepMs() const {
    return std::numeric_limits<int64_t>::max();
}

void ManualClock::advance(int64_t ms) {
    if (ms > 0)
        nowMs_ += ms;
}

void ManualClock::setWallDate(com::Date wall) {
    wallBase_ = wall;
    wallBaseMs_ = nowMs_;
}

} // namespace os
