/*
 * Holds one process-wide callback in a function-local static, created on first use; run calls it
 * on the caller's thread.
 */
#include "os/InterruptionCheck.h"

#include <utility>

namespace os {

namespace {

std::function<void()>& installed() {
    static std::function<void()> check;
    return check;
}

} // namespace

void InterruptionCheck::install(std::function<void()> check) { installed() = std::move(check); }

void InterruptionCheck::run() {
    if (const auto& check = installed())
        check();
}

} // namespace os
