#pragma once
// The one way the system opens a file by its name where others may place names: a project
// folder the user shares, a lock file beside a shared file, a file the user names to load. The
// name is opened without waiting, so that a pipe or a device put there never stalls the run (a
// pipe's open waits for its other end, and a signal does not end that wait), and without
// following a link, so that no one else aims the open at a file of their choice. What was opened
// is then judged by its descriptor, never by an earlier look at the name: only a regular file is
// taken, and only then may the descriptor wait as usual. A link at the name is followed only
// when asked and only where no one but the user (or the system) could have placed it, and what it
// names is opened the same way.
//
// A file's mode is changed only when this open made it, or when it is the user's own and has no
// other name: narrowing a file with another name would narrow whatever that name is to its
// owner.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace os {

// How a name is opened (OpenedFile::open).
struct FileOpening {
    // O_RDONLY, O_WRONLY or O_RDWR.
    int access = O_RDONLY;
    // A missing file is made with this mode (the user's mask may take more away); nothing: a missing
    // file is refused (ENOENT).
    std::optional<mode_t> make{};
    // The file serves as a lock: one with another name (a hard link) is refused (EMLINK), for a
    // lock on it would stall whoever uses that name; one of the user's own that allows more than
    // `make` is narrowed to it, so that no one the mode leaves out can hold the lock.
    bool lockFile = false;
    // A link at the name that only the user or the system could have placed is followed.
    bool followSafeLink = false;
};

class OpenedFile {
public:
    // The name in the folder (a descriptor of it, or AT_FDCWD for a name relative to the working
    // folder). Refused: false, with the cause in error(); a name that held no regular file has
    // its error ENOTSUP (a folder: EISDIR; a link not followed: ELOOP) and found() says what it
    // held.
    static OpenedFile open(int folder, const std::filesystem::path& name, const FileOpening& how);
    static OpenedFile open(const std::filesystem::path& path, const FileOpening& how);

    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    explicit operator bool() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    // Hands the descriptor on: the caller closes it.
    int release();
    // The opened file's status, as it was when it was taken.
    const struct stat& status() const { return m_status; }
    // This open made the file.
    bool made() const { return m_made; }
    const std::error_code& error() const { return m_error; }
    // The open was refused for what the name held (a link not followed, no regular file, a lock
    // file with another name), not for a failure of the system.
    bool refusedWhatItFound() const { return m_refusedWhatItFound; }
    // What such a name held, as a user reads it: "a named pipe", "a folder", "a symbolic link",
    // "a file with another name", ...
    std::string found() const;

private:
    static OpenedFile open(int folder, const std::filesystem::path& name, const FileOpening& how, int linksLeft);
    OpenedFile refused(int error, bool forWhatItFound = false);

    int m_fd = -1;
    struct stat m_status {};
    bool m_made = false;
    std::error_code m_error;
    bool m_link = false; // a link held the name and was not followed
    bool m_refusedWhatItFound = false;
};

} // namespace os
