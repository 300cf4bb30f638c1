#include "os/FileAppending.h"

#include "os/WriteFaults.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr mode_t kNewFileMode = 0600;

std::error_code appendError(int error) { return {error, std::generic_category()}; }

// Closes the descriptor when it goes.
struct AppendDescriptor {
    int fd;
    ~AppendDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    // Closes now: a file system may tell of a lost write only at the close.
    std::error_code close() {
        const int result = ::close(fd);
        fd = -1;
        return result == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
    }
};

// Nobody but this user may change the folder's entries, as the replacing writes tell it.
bool onlyOursToChange(const struct stat& folder) {
    return folder.st_uid == ::geteuid() && (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// What the opened file must be where a link is not followed: a regular file of the user's own
// under this one name.
std::error_code check(const struct stat& file) {
    if (!S_ISREG(file.st_mode))
        return appendError(ENOTSUP);
    if (file.st_uid != ::geteuid())
        return appendError(EPERM);
    if (file.st_nlink != 1)
        return appendError(EMLINK);
    return {};
}

std::error_code appendAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        if (const int fault = WriteFaults::next(WriteFaults::Step::Write))
            return appendError(fault);
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return appendError(put < 0 ? errno : EIO);
        done += static_cast<std::size_t>(put);
    }
    return {};
}

} // namespace

std::error_code appendToFileIn(int folder, const std::string& name, std::string_view bytes, const FileAppending& how) {
    struct stat folderStatus {};
    if (::fstat(folder, &folderStatus) != 0)
        return appendError(errno);
    const bool follow = how.followOwnLink && onlyOursToChange(folderStatus);
    // Not waiting for a pipe's reader: a pipe nobody reads is refused at once.
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW);
    AppendDescriptor file{::openat(folder, name.c_str(), flags, kNewFileMode)};
    if (file.fd < 0)
        return appendError(errno);
    if (!follow) {
        struct stat status {};
        if (::fstat(file.fd, &status) != 0)
            return appendError(errno);
        if (auto refused = check(status))
            return refused;
    }
    const int opened = ::fcntl(file.fd, F_GETFL);
    if (opened >= 0)
        ::fcntl(file.fd, F_SETFL, opened & ~O_NONBLOCK);
    if (auto failure = appendAll(file.fd, bytes))
        return failure;
    return file.close();
}

std::error_code appendToFile(const fs::path& path, std::string_view bytes, const FileAppending& how) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    // A handle of the folder alone: it need not be readable to take a file.
    const AppendDescriptor held{::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    if (held.fd < 0)
        return appendError(errno);
    return appendToFileIn(held.fd, path.filename().string(), bytes, how);
}

} // namespace os
