#include "os/ChangeLock.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

constexpr auto kLockPause = std::chrono::milliseconds(10);
constexpr int kLockTries = ChangeLock::kWaitMilliseconds / 10;

} // namespace

ChangeLock::ChangeLock(const std::filesystem::path& lockFile, mode_t mode) {
    m_fd = ::open(lockFile.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    if (m_fd < 0) {
        m_cause = std::strerror(errno);
        return;
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        m_cause = "it is no regular file";
        return;
    }
    // A lock file of the user's own made before its mode was narrowed is made so through the
    // opened file, so that no one the mode leaves out can hold the lock and stall the changes.
    if (status.st_uid == ::geteuid() && (status.st_mode & 07777 & ~mode) != 0)
        ::fchmod(m_fd, mode);
    for (int tries = 0;; ++tries) {
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
            m_held = true;
            return;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_cause = std::strerror(errno);
            return;
        }
        if (tries >= kLockTries) {
            m_cause = "another program held it for more than 10 seconds";
            return;
        }
        std::this_thread::sleep_for(kLockPause);
    }
}

ChangeLock::~ChangeLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace os
