/*
 * Swaps the loop's clock for a manual one and back, emptying the queue before each swap so no
 * pending call carries over.
 */
#include "os/ManualClockScope.h"

#include "os/MessageLoop.h"

namespace os {

ManualClockScope::ManualClockScope() : ManualClockScope(ManualClock().wallDate()) {}

ManualClockScope::ManualClockScope(com::Date wall)
    : loop_(MessageLoop::current()), clock_(std::make_shared<ManualClock>(wall)), previous_(loop_.clock()) {
    loop_.clear();
    loop_.setClock(clock_);
}

ManualClockScope::~ManualClockScope() {
    loop_.clear();
    loop_.setClock(previous_);
}

} // namespace os
