#include "os/OpenedFile.h"

#include <cerrno>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

// Never waits on a pipe or a device, never follows a link at the name, never takes a terminal.
constexpr int kNameOpenFlags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Links followed from one name before it is taken for a loop, as the system counts them.
constexpr int kMostLinksFromAName = 40;
// A name removed between the making open and the plain one is made again, this often at most.
constexpr int kNameMakeTries = 8;

bool userOrSystem(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

// No one but the user or the system could have placed a link of this owner in the folder: the
// folder is theirs and no one else may write it, or it keeps its entries to their owners (the
// sticky bit, as /tmp) and the link is theirs. The rule by which folders are walked
// (os/CheckedFolder.h).
bool linkIsUsersOrSystems(const struct stat& folder, uid_t linkOwner) {
    if (!userOrSystem(folder.st_uid))
        return false;
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return (folder.st_mode & S_ISVTX) != 0 && userOrSystem(linkOwner);
}

// The name opened as asked; made: the open made it. -1 with errno on failure.
int openName(int folder, const char* name, const FileOpening& how, bool& made) {
    const int flags = how.access | kNameOpenFlags;
    for (int attempt = 0; attempt < kNameMakeTries; ++attempt) {
        if (how.make) {
            // Alone, the making open tells whether the file was there before.
            const int fd = ::openat(folder, name, flags | O_CREAT | O_EXCL, *how.make);
            if (fd >= 0) {
                made = true;
                return fd;
            }
            if (errno != EEXIST)
                return -1;
        }
        const int fd = ::openat(folder, name, flags);
        if (fd >= 0 || errno != ENOENT || !how.make)
            return fd;
    }
    errno = ENOENT;
    return -1;
}

// Closes the descriptor when it goes.
struct NameDescriptor {
    int fd;
    ~NameDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// What a link at the name aims at, when only the user or the system could have placed it; empty
// otherwise. at: the link's folder, opened.
std::optional<fs::path> safeLinkTarget(int folder, const fs::path& name, int& at) {
    const fs::path parent = name.parent_path();
    at = ::openat(folder, parent.empty() ? "." : parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat folderStatus {}, link {};
    if (at < 0 || ::fstat(at, &folderStatus) != 0 ||
        ::fstatat(at, name.filename().c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode) ||
        !linkIsUsersOrSystems(folderStatus, link.st_uid))
        return std::nullopt;
    std::string target(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : 0) + 256, '\0');
    const ssize_t length = ::readlinkat(at, name.filename().c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    return fs::path(target);
}

} // namespace

OpenedFile::~OpenedFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_status(other.m_status), m_made(other.m_made),
      m_error(other.m_error), m_link(other.m_link), m_refusedWhatItFound(other.m_refusedWhatItFound) {}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_status = other.m_status;
        m_made = other.m_made;
        m_error = other.m_error;
        m_link = other.m_link;
        m_refusedWhatItFound = other.m_refusedWhatItFound;
    }
    return *this;
}

int OpenedFile::release() { return std::exchange(m_fd, -1); }

std::string OpenedFile::found() const {
    if (m_link)
        return "a symbolic link";
    if (S_ISFIFO(m_status.st_mode))
        return "a named pipe";
    if (S_ISDIR(m_status.st_mode))
        return "a folder";
    if (S_ISSOCK(m_status.st_mode))
        return "a socket";
    if (S_ISCHR(m_status.st_mode) || S_ISBLK(m_status.st_mode))
        return "a device";
    if (S_ISREG(m_status.st_mode))
        return m_status.st_nlink > 1 ? "a file with another name" : "a regular file";
    return "nothing";
}

OpenedFile OpenedFile::refused(int error, bool forWhatItFound) {
    m_refusedWhatItFound = forWhatItFound;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_error = std::error_code(error, std::generic_category());
    return std::move(*this);
}

OpenedFile OpenedFile::open(const fs::path& path, const FileOpening& how) {
    return open(AT_FDCWD, path, how, kMostLinksFromAName);
}

OpenedFile OpenedFile::open(int folder, const fs::path& name, const FileOpening& how) {
    return open(folder, name, how, kMostLinksFromAName);
}

OpenedFile OpenedFile::open(int folder, const fs::path& name, const FileOpening& how, int linksLeft) {
    OpenedFile opened;
    opened.m_fd = openName(folder, name.c_str(), how, opened.m_made);
    if (opened.m_fd < 0) {
        const int cause = errno;
        // A folder refuses a write at once, a pipe without a reader (or a socket) a write that
        // does not wait: what the name holds is looked at only to say what it is.
        if (cause == EISDIR || cause == ENXIO) {
            if (::fstatat(folder, name.c_str(), &opened.m_status, AT_SYMLINK_NOFOLLOW) != 0)
                return opened.refused(cause);
            return opened.refused(cause == EISDIR ? EISDIR : ENOTSUP, true);
        }
        if (cause != ELOOP)
            return opened.refused(cause);
        opened.m_link = true;
        // What a link the user or the system placed names is judged as the name was, in the
        // link's own folder.
        NameDescriptor at{-1};
        const auto target = how.followSafeLink && linksLeft > 0 ? safeLinkTarget(folder, name, at.fd) : std::nullopt;
        if (!target)
            return opened.refused(ELOOP, true);
        return open(at.fd, *target, how, linksLeft - 1);
    }
    if (::fstat(opened.m_fd, &opened.m_status) != 0)
        return opened.refused(errno);
    if (S_ISDIR(opened.m_status.st_mode))
        return opened.refused(EISDIR, true);
    if (!S_ISREG(opened.m_status.st_mode))
        return opened.refused(ENOTSUP, true);
    if (how.lockFile && opened.m_status.st_nlink != 1)
        return opened.refused(EMLINK, true);
    // Narrowed only where no one else's file is reached: a file this open made, or the user's own
    // with this one name.
    const bool ours = opened.m_made || (opened.m_status.st_uid == ::geteuid() && opened.m_status.st_nlink == 1);
    if (how.lockFile && how.make && ours && (opened.m_status.st_mode & 07777 & ~*how.make) != 0 &&
        ::fchmod(opened.m_fd, *how.make) == 0)
        opened.m_status.st_mode = (opened.m_status.st_mode & ~07777) | *how.make;
    // A regular file: from now on the descriptor may wait as every file's does.
    if (const int flags = ::fcntl(opened.m_fd, F_GETFL); flags >= 0)
        ::fcntl(opened.m_fd, F_SETFL, flags & ~O_NONBLOCK);
    return opened;
}

} // namespace os
