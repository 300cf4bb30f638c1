/*
 * Runs a program as a child process once the rights check passes, and reports how it went:
 * refused, not started, ended with its exit code, or stopped after the wait.
 */
#include "os/SystemElevatedRunner.h"

#include "com/Error.h"
#include "os/ChildProcess.h"

#include <optional>
#include <unistd.h>

namespace os {

SystemElevatedRunner::SystemElevatedRunner(RightsCheck mayRaiseRights)
    : m_mayRaiseRights(std::move(mayRaiseRights)) {}

bool SystemElevatedRunner::runsAsRoot() { return ::geteuid() == 0; }

ElevatedResult SystemElevatedRunner::runElevated(const std::string& program, const std::vector<std::string>& arguments) {
    using Outcome = ElevatedResult::Outcome;
    if (!m_mayRaiseRights())
        return {Outcome::Refused, 0, "the rights to run " + program + " were not given"};
    // Optional because the child is made inside the trapped lambda but must outlive it for the
    // wait.
    std::optional<ChildProcess> child;
    if (auto error = com::trap([&] { child.emplace(ChildProcess::start(program, arguments)); }))
        return {Outcome::NotStarted, 0, program + " could not be started: " + error->description()};
    if (const std::optional<int> exitCode = child->waitFor(kWaitMs)) {
        if (*exitCode == 0)
            return {Outcome::Ended, 0, {}};
        return {Outcome::Ended, *exitCode, program + " ended with exit code " + std::to_string(*exitCode)};
    }
    // No exit code came within kWaitMs; the 1 reported below is fixed, not the program's own.
    child->terminate();
    return {Outcome::Stopped, 1, program + " did not end within " + std::to_string(kWaitMs) + " ms and was ended"};
}

} // namespace os
