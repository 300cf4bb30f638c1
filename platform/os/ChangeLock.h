#pragma once
// The lock that a change of a shared file holds from its read to its write, so that two writers
// (two programs, or two objects of one) each change the file as the other left it. It is the
// exclusive flock of a lock file beside the changed file, which holds nothing: the changed file
// itself is replaced by a rename at each write, so a lock on it would guard the old file only.
// The lock file is opened as every name others may place is (os/OpenedFile.h): never through a
// link, never waiting on anything that is no file, and never one with another name. A holder that keeps the lock for seconds is stuck: the lock is then not taken, rather
// than waited for without end. The wait counts on the thread's clock and runs none of its loop's
// calls; between tries it makes the program's check for a signal (InterruptionCheck).

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace os {

class ChangeLock {
public:
    // Takes the lock of the lock file, made with the mode when missing (before the user's mask);
    // one of the user's own that allows more than the mode is narrowed to it.
    ChangeLock(const std::filesystem::path& lockFile, mode_t mode);
    ~ChangeLock();
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

    bool held() const { return m_held; }
    // Why the lock is not held: the system's reason, or that another program kept it.
    const std::string& cause() const { return m_cause; }

    // How long a change waits for another program's lock before it gives up.
    static constexpr int kWaitMilliseconds = 10000;

private:
    int m_fd = -1;
    bool m_held = false;
    std::string m_cause;
};

} // namespace os
