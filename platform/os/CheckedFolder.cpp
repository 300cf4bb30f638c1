#include "os/CheckedFolder.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

// Links followed on one walk before it is taken for a loop, as the system counts them.
constexpr int kMostLinks = 40;
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool systemOrUsers(uid_t owner) { return owner == 0 || owner == ::geteuid(); }

bool othersMayWrite(const struct stat& folder) { return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0; }

// No one but the user or the system can replace or move an entry of this owner in the folder.
bool entryIsSafe(const struct stat& folder, uid_t entryOwner) {
    if (!systemOrUsers(folder.st_uid))
        return false;
    if (!othersMayWrite(folder))
        return true;
    return (folder.st_mode & S_ISVTX) != 0 && systemOrUsers(entryOwner);
}

// The parts of an absolute, normal path, the last one first (so the next to walk is at the back).
void pushParts(const fs::path& path, std::vector<std::string>& parts) {
    std::vector<std::string> ordered;
    for (const auto& part : path.relative_path())
        if (!part.empty() && part != "." && part != "..")
            ordered.push_back(part.string());
    parts.insert(parts.end(), ordered.rbegin(), ordered.rend());
}

// Closes the descriptor when it goes, unless handed on.
class WalkDescriptor {
public:
    explicit WalkDescriptor(int fd) : m_fd(fd) {}
    ~WalkDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WalkDescriptor(const WalkDescriptor&) = delete;
    WalkDescriptor& operator=(const WalkDescriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The folders held for the run, by path and rule, each as its walk found it: a folder once held
// is held for the run, and a later hold of its path costs no walk, whatever the path names
// meanwhile. One removed since is walked anew. The oldest goes first when the table is full, so
// that a program that meets many folders keeps few open.
class HeldFolders {
public:
    // A descriptor of the folder held for this path and rule; -1 when none is held (or it was
    // removed since).
    int find(const fs::path& path, bool strict) {
        for (auto it = m_held.begin(); it != m_held.end(); ++it) {
            if (it->strict != strict || it->path != path)
                continue;
            struct stat status {};
            if (::fstat(it->fd, &status) == 0 && status.st_nlink > 0)
                return ::fcntl(it->fd, F_DUPFD_CLOEXEC, 0);
            ::close(it->fd);
            m_held.erase(it);
            return -1;
        }
        return -1;
    }
    void hold(const fs::path& path, bool strict, int fd) {
        const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (kept < 0)
            return;
        if (m_held.size() >= kMostHeld) {
            ::close(m_held.front().fd);
            m_held.erase(m_held.begin());
        }
        m_held.push_back({path, strict, kept});
    }

private:
    static constexpr std::size_t kMostHeld = 32;
    struct Held {
        fs::path path;
        bool strict;
        int fd;
    };
    std::vector<Held> m_held;
};

HeldFolders& heldFolders() {
    static HeldFolders held;
    return held;
}

} // namespace

CheckedFolder::~CheckedFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

CheckedFolder::CheckedFolder(CheckedFolder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path)), m_refusal(other.m_refusal),
      m_error(other.m_error), m_part(std::move(other.m_part)) {}

CheckedFolder& CheckedFolder::operator=(CheckedFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_refusal = other.m_refusal;
        m_error = other.m_error;
        m_part = std::move(other.m_part);
    }
    return *this;
}

bool CheckedFolder::present() const {
    struct stat status {};
    return m_fd >= 0 && ::fstat(m_fd, &status) == 0 && status.st_nlink > 0;
}

CheckedFolder CheckedFolder::open(const fs::path& folder, bool makeMissing, Rule rule, unsigned made) {
    const bool strict = rule == Rule::UsersOwn;
    CheckedFolder checked;
    const auto refuse = [&](Refusal refusal, int error, fs::path part) {
        checked.m_refusal = refusal;
        checked.m_error = error;
        checked.m_part = std::move(part);
        return std::move(checked);
    };
    std::error_code ec;
    checked.m_path = fs::absolute(folder, ec).lexically_normal();
    if (ec)
        return refuse(Refusal::SystemError, ec.value(), folder);
    if (!checked.m_path.has_filename() && checked.m_path.has_relative_path())
        checked.m_path = checked.m_path.parent_path(); // "a/b/" is "a/b"

    if (const int held = heldFolders().find(checked.m_path, strict); held >= 0) {
        checked.m_fd = held;
        return checked;
    }
    std::vector<std::string> parts;
    pushParts(checked.m_path, parts);
    fs::path walked = "/";
    WalkDescriptor at(::open("/", kFolderFlags));
    struct stat atStatus {};
    if (at.get() < 0 || ::fstat(at.get(), &atStatus) != 0)
        return refuse(Refusal::SystemError, errno, walked);
    int links = 0;
    while (!parts.empty()) {
        const std::string name = std::move(parts.back());
        parts.pop_back();
        const bool last = parts.empty();
        const fs::path next = walked / name;
        struct stat entry {};
        if (::fstatat(at.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !makeMissing)
                return refuse(Refusal::SystemError, errno, next);
            // A part made here is the user's; it is safe where an entry of the user's would be.
            if (strict && !entryIsSafe(atStatus, ::geteuid()))
                return refuse(Refusal::OthersMayChange, 0, next);
            if (::mkdirat(at.get(), name.c_str(), static_cast<mode_t>(made)) != 0 && errno != EEXIST)
                return refuse(Refusal::SystemError, errno, next);
            if (::fstatat(at.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
                return refuse(Refusal::SystemError, errno, next);
        }
        // By the milder rule only a link is judged: a folder is opened as it is found.
        if ((strict || S_ISLNK(entry.st_mode)) && !entryIsSafe(atStatus, entry.st_uid))
            return refuse(Refusal::OthersMayChange, 0, next);
        if (S_ISLNK(entry.st_mode)) {
            if (last && strict)
                return refuse(Refusal::NotUsersOwn, 0, checked.m_path);
            if (++links > kMostLinks)
                return refuse(Refusal::SystemError, ELOOP, next);
            std::string target(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 0) + 256, '\0');
            const ssize_t length = ::readlinkat(at.get(), name.c_str(), target.data(), target.size());
            if (length < 0 || static_cast<std::size_t>(length) >= target.size())
                return refuse(Refusal::SystemError, length < 0 ? errno : ENAMETOOLONG, next);
            target.resize(static_cast<std::size_t>(length));
            // The link's target is walked from the root with the same checks, the rest behind it.
            const fs::path aimed = (fs::path(target).is_absolute() ? fs::path(target) : walked / target).lexically_normal();
            pushParts(aimed, parts);
            walked = "/";
            at.reset(::open("/", kFolderFlags));
            if (at.get() < 0 || ::fstat(at.get(), &atStatus) != 0)
                return refuse(Refusal::SystemError, errno, walked);
            continue;
        }
        const int opened = ::openat(at.get(), name.c_str(), kFolderFlags);
        if (opened < 0) {
            if (last && errno == ENOTDIR)
                return refuse(Refusal::NotUsersOwn, 0, checked.m_path);
            return refuse(Refusal::SystemError, errno, next);
        }
        at.reset(opened);
        // What was opened is checked, not what was looked at before.
        if (::fstat(at.get(), &entry) != 0)
            return refuse(Refusal::SystemError, errno, next);
        if (strict && !entryIsSafe(atStatus, entry.st_uid))
            return refuse(Refusal::OthersMayChange, 0, next);
        atStatus = entry;
        walked = next;
    }
    if (strict && (atStatus.st_uid != ::geteuid() || othersMayWrite(atStatus)))
        return refuse(Refusal::NotUsersOwn, 0, checked.m_path);
    checked.m_fd = at.release();
    heldFolders().hold(checked.m_path, strict, checked.m_fd);
    return checked;
}

} // namespace os
