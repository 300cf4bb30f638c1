#include "os/SharedFiles.h"

#include "com/Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <system_error>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* kSource = "Files";
constexpr auto kWriteBits = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

[[noreturn]] void refuse(long number) { com::raise(number, kSource, com::Error::standardDescription(number)); }

// The file-system error of a system call; a refused access with the system's text alone.
[[noreturn]] void fail(int error, const fs::path& path) {
    const std::error_code ec(error, std::generic_category());
    if (com::fileErrorNumber(ec) == com::err::PermissionDenied)
        refuse(com::err::PermissionDenied);
    com::raiseFileError(ec, kSource, path.string());
}

// Closes the descriptor when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

bool isReadOnlyFile(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    return !ec && fs::exists(status) && (status.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void setReadOnlyFile(const fs::path& path, bool readOnly) {
    std::error_code ec;
    if (readOnly)
        fs::permissions(path, kWriteBits, fs::perm_options::remove, ec);
    else
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add, ec);
    if (ec)
        com::raiseFileError(ec, kSource, path.string());
}

void moveFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec))
        com::raiseFileError(com::err::FileNotFound, kSource, from.string());
    if (fs::exists(to, ec))
        com::raiseFileError(com::err::FileAlreadyExists, kSource, to.string());
    fs::rename(from, to, ec);
    if (ec)
        com::raiseFileError(ec, kSource, to.string());
}

void writeSharedFile(const fs::path& path, std::string_view bytes) {
    // Checked here: the owner (or root) could open a read-only file for writing all the same.
    if (isReadOnlyFile(path))
        refuse(com::err::PathFileAccessError);
    // Opened without truncation: a kept file must lose nothing to a writer it refuses.
    const Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (fd.get() < 0)
        fail(errno, path);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            refuse(com::err::PermissionDenied);
        fail(errno, path);
    }
    if (::ftruncate(fd.get(), 0) != 0)
        fail(errno, path);
    for (std::size_t written = 0; written < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail(n < 0 ? errno : EIO, path);
        written += static_cast<std::size_t>(n);
    }
}

} // namespace os
