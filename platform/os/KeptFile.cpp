#include "os/KeptFile.h"

#include "com/Error.h"
#include "os/Files.h"
#include "os/OpenedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace os {

namespace {

constexpr const char* kKeptFileSource = "KeptFile";

[[noreturn]] void failWith(int error, const std::filesystem::path& path) {
    com::raiseFileError(std::error_code(error, std::generic_category()), kKeptFileSource, path.string());
}

} // namespace

KeptFile::KeptFile(const std::filesystem::path& path) : m_path(path) {
    // Opened as a name others may place is: a pipe put there meanwhile is no file to wait on.
    OpenedFile opened = OpenedFile::open(path, {.followSafeLink = true});
    if (!opened && (opened.refusedWhatItFound() || opened.error() == std::errc::no_such_file_or_directory))
        com::raiseFileError(com::err::FileNotFound, kKeptFileSource, path.string());
    if (!opened)
        failWith(opened.error().value(), path);
    m_identity = identityOf(opened.status());
    m_fd = opened.release();
    // A shared lock: other keepers may read too, a writer's exclusive lock is refused.
    if (::flock(m_fd, LOCK_SH | LOCK_NB) != 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        if (error == EWOULDBLOCK)
            com::raiseFileError(com::err::PermissionDenied, kKeptFileSource, path.string());
        failWith(error, path);
    }
}

KeptFile::~KeptFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string KeptFile::readAll() const {
    // Bounded as every file read whole is: by the size the open file gives, and by what the
    // reads bring, should the file grow meanwhile.
    struct stat status {};
    if (::fstat(m_fd, &status) == 0 && static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0)) > kMostFileBytes)
        com::raise(com::err::PathFileAccessError, kKeptFileSource, tooLargeText(m_path));
    std::string bytes;
    char block[64 * 1024];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(m_fd, block, sizeof block, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failWith(errno, m_path);
        }
        if (got == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > kMostFileBytes)
            com::raise(com::err::PathFileAccessError, kKeptFileSource, tooLargeText(m_path));
        bytes.append(block, static_cast<std::size_t>(got));
        offset += got;
    }
}

} // namespace os
