#pragma once
// A program started with an argument vector (found on the PATH, never through a shell), waited
// for with a bound and ended on request. The destructor ends and reaps a child still running,
// so no child outlives its owner unnoticed.

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace os {

class ChildProcess {
public:
    // Raises com::Error (the file-system numbers: 76 no such program, 70 not allowed, 75 else)
    // when the program cannot be started.
    static ChildProcess start(const std::string& program, const std::vector<std::string>& arguments);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // The exit code when the program ended within the wait (128 + the signal when a signal
    // ended it), else nothing. The wait is real time: it blocks the caller.
    std::optional<int> waitFor(int64_t timeoutMs);
    // Ends the program at once, as terminating a process does, and reaps it.
    void terminate();

private:
    ChildProcess(pid_t pid, int pidfd) : m_pid(pid), m_pidfd(pidfd) {}
    void reap();

    pid_t m_pid = -1;
    int m_pidfd = -1;
    std::optional<int> m_exitCode;
};

} // namespace os
