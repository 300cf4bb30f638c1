#pragma once

#include <functional>

namespace os {

// What a bounded wait calls between its tries when it must not run the thread's message loop
// (a wait inside a change of a shared file, whose caller may not see other calls run meanwhile),
// so that a program which ends on a signal ends while the wait lasts, not after it. The program
// installs a check that ends the process when a signal came; none is installed by default, and
// one at a time.
class InterruptionCheck {
public:
    // An empty check removes the installed one.
    static void install(std::function<void()> check);
    // Runs the installed check, if any; it may not return.
    static void run();
};

} // namespace os
