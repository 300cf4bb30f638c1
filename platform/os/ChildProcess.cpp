/*
 * Starts a program by posix_spawnp and keeps its pid and, where the kernel offers one, a process
 * descriptor that poll can wait on. waitFor waits up to a bound and terminate kills; both can end
 * in reap, which collects the exit status. Once the child is collected, m_pid is -1 and m_exitCode
 * holds the answer, so no later call signals or waits for a number the system may have given to
 * another process.
 */
#include "os/ChildProcess.h"

#include "com/Error.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace os {

namespace {

constexpr const char* kChildProcessSource = "ChildProcess";

int openPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

} // namespace

ChildProcess ChildProcess::start(const std::string& program, const std::vector<std::string>& arguments) {
    // The entries point into the caller's strings. Two slots go beyond the arguments, for the
    // program name in front and the closing null.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    // The error comes back as the result, not through errno.
    const int failed = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (failed != 0)
        com::raiseFileError(std::error_code(failed, std::generic_category()), kChildProcessSource, program);
    return ChildProcess(pid, openPidfd(pid));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(other.m_pid), m_pidfd(other.m_pidfd), m_exitCode(other.m_exitCode) {
    // With both set to -1, the moved-from object's destructor neither kills the child nor closes
    // the descriptor.
    other.m_pid = -1;
    other.m_pidfd = -1;
}

ChildProcess::~ChildProcess() {
    terminate();
    if (m_pidfd >= 0)
        ::close(m_pidfd);
}

std::optional<int> ChildProcess::waitFor(int64_t timeoutMs) {
    if (m_exitCode || m_pid <= 0)
        return m_exitCode;
    using Clock = std::chrono::steady_clock;
    // A negative timeout counts as zero: one look, no waiting.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (m_pidfd >= 0) {
            pollfd ready{m_pidfd, POLLIN, 0};
            const int answer = ::poll(&ready, 1, static_cast<int>(left < 0 ? 0 : left));
            if (answer > 0)
                break;
            // After a signal the loop takes the time left from the fixed deadline again, so
            // interruptions don't lengthen the wait.
            if (answer == 0 || errno != EINTR)
                return std::nullopt;
            continue;
        }
        // Without a process descriptor (an older kernel) the child is asked for now and then.
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // An exit with 3 gives 3; an end by SIGKILL (9) gives 137.
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_pid = -1;
            return m_exitCode;
        }
        if (left <= 0)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, 5)));
    }
    // The descriptor turns readable when the child has ended, so the blocking wait in reap returns
    // promptly.
    reap();
    return m_exitCode;
}

void ChildProcess::terminate() {
    if (m_pid <= 0 || m_exitCode)
        return;
    ::kill(m_pid, SIGKILL);
    reap();
}

void ChildProcess::reap() {
    int status = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(m_pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    if (done == m_pid)
        m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    else
        m_exitCode = 128 + SIGKILL; // already reaped by someone else: count it as ended
    m_pid = -1;
}

} // namespace os
