#pragma once

// The thread's message loop on a manual clock, set on first use: a benchmark of work that waits
// on the loop (answers after a wire delay, deliveries after 1 ms) then times the work alone.

#include <memory>

#include "os/ManualClock.h"
#include "os/MessageLoop.h"

namespace bench {

inline os::MessageLoop& manualLoop()
{
    static const bool manual = [] {
        os::MessageLoop::current().setClock(std::make_shared<os::ManualClock>());
        return true;
    }();
    (void)manual;
    return os::MessageLoop::current();
}

}  // namespace bench
