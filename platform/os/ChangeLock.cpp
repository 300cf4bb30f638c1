#include "os/ChangeLock.h"

#include "os/InterruptionCheck.h"
#include "os/MessageLoop.h"
#include "os/OpenedFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace os {

namespace {

constexpr int64_t kLockPauseMs = 10;

// Why the lock file was not taken: the system's words for a link, as for any failure of the open.
std::string refusalOf(const OpenedFile& opened) {
    if (opened.error() == std::errc::too_many_links)
        return "it has another name (a hard link), and a lock never takes such a file";
    if (opened.refusedWhatItFound() && opened.error() != std::errc::too_many_symbolic_link_levels)
        return "it is no regular file";
    return opened.error().message();
}

} // namespace

ChangeLock::ChangeLock(const std::filesystem::path& lockFile, mode_t mode) {
    // A lock file of the user's own made before its mode was narrowed is made so through the
    // opened file, so that no one the mode leaves out can hold the lock and stall the changes.
    OpenedFile opened = OpenedFile::open(lockFile, {.make = mode, .lockFile = true});
    if (!opened) {
        m_cause = refusalOf(opened);
        return;
    }
    m_fd = opened.release();
    // The wait runs on the thread's clock but runs no calls of its loop: its caller is in the
    // middle of a change. A signal's check is made between tries instead.
    auto& loop = MessageLoop::current();
    const int64_t start = loop.clock()->nowMs();
    for (;;) {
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
        if (loop.clock()->nowMs() - start >= kWaitMilliseconds) {
            m_cause = "another program held it for more than 10 seconds";
            return;
        }
        InterruptionCheck::run();
        loop.sleep(kLockPauseMs, false);
    }
}

ChangeLock::~ChangeLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace os
