/*
 * Reads two clocks: a steady one for millisecond waits, which changes to the system time do not
 * move, and the system clock for the local date.
 */
#include "os/SystemClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace os {

int64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

com::Date SystemClock::wallDate() const {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0; the milliseconds join the seconds as a
    // fraction, so 7 s and 250 ms give 7.25.
    return com::Date::fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                local.tm_min, local.tm_sec + static_cast<double>(ms) / 1000.0);
}

void SystemClock::sleepUntil(int64_t targetMs) {
    const int64_t wait = targetMs - nowMs();
    if (wait > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
}

} // namespace os
