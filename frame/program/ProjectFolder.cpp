#include "frame/program/ProjectFolder.h"

#include "com/Error.h"
#include "os/CheckedFolder.h"
#include "os/Environment.h"
#include "os/MessageLoop.h"
#include "os/OpenedFile.h"
#include "os/ReplacedFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frame {

namespace {

// The folder alive now; a run has one at a time.
ProjectFolder* g_live = nullptr;

constexpr std::string_view kPrefix = "pandev-frame-";
constexpr const char* kPattern = "pandev-frame-XXXXXX";
constexpr std::size_t kRandomCharacters = 6;
// Held in a folder the user named: a run that clears leftovers leaves it alone, whatever its name.
constexpr const char* kKeptMarker = ".pandev-frame-kept";
// A clearing run may take a folder between its making and its lock: the run then makes another.
constexpr int kMakeTries = 100;

// Closes the descriptor when it goes, unless handed on.
struct FolderDescriptor {
    int fd;
    ~FolderDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// A name mkdtemp makes of the project folder's pattern.
bool isProjectFolderName(std::string_view name) {
    if (name.size() != kPrefix.size() + kRandomCharacters || !name.starts_with(kPrefix))
        return false;
    for (const char c : name.substr(kPrefix.size()))
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9'))
            return false;
    return true;
}

// Removes everything in the opened folder, never through a link: each entry is looked at and
// opened relative to its folder, a link is removed as a link. Failures are ignored: what stays is
// tried again by the next run.
void removeContents(int folder) {
    const int listed = ::dup(folder);
    if (listed < 0)
        return;
    DIR* entries = ::fdopendir(listed);
    if (!entries) {
        ::close(listed);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(entries);
    for (const std::string& name : names) {
        struct stat status {};
        if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(status.st_mode)) {
            const FolderDescriptor inner{::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
            if (inner.fd >= 0)
                removeContents(inner.fd);
            ::unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

// The folder, opened without following a link, when it is a folder of the user's own.
int openOwnFolder(int parent, const char* name) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The locked folder is still the one its name holds: a clearing run did not remove it before
// the lock was taken.
bool stillThere(int fd, const std::filesystem::path& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && held.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
           named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// How often the lock of a named folder is tried while another program holds it.
constexpr int64_t kLockPollMs = 100;

// The turnstile of the folder, opened as a name others may place is (os/OpenedFile.h): made when
// missing for this user alone (mode 0600), never through a link, never waiting on anything that
// is no file, never one with another name; one of the user's own that another program made wider
// is narrowed, so that no one else can hold it and keep the runs waiting. -1 when it cannot be
// had (read-only media, no rights, no file of its own), and the wait is then for the folder's
// lock alone.
int openTurnstile(int folder) {
    return os::OpenedFile::open(folder, ProjectFolder::kTurnstile, {.make = 0600, .lockFile = true}).release();
}

// The mark of a named folder, made when missing. What is no file of its own at its name (a pipe,
// a link) is left as it is: its name alone keeps the folder from being cleared.
void markKept(int folder, const std::filesystem::path& path, std::ostream& words) {
    const os::OpenedFile mark = os::OpenedFile::open(folder, kKeptMarker, {.make = 0600});
    if (mark)
        return;
    words << "pandev-frame: the mark " << (path / kKeptMarker).string() << " of the project folder ";
    if (mark.refusedWhatItFound())
        words << "is " << mark.found() << ", no file of its own";
    else
        words << "could not be made: " << mark.error().message();
    words << "; it was left as it is" << std::endl;
}

// Takes the folder's shared lock. While another program holds it alone the run holds the
// folder's turnstile as it waits, so that a taker who lets go and takes the lock again at once
// finds a run waiting and lets it in first. The message loop runs between tries, so that a
// signal's check still ends the run; the wait is said once it has lasted kLockWordMs, and given
// up after kLockWaitMs. False, with errno set, when it was not taken.
bool takeSharedLock(int fd, const std::filesystem::path& path, std::ostream& words) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
        return true;
    if (errno != EWOULDBLOCK && errno != EINTR)
        return false;
    const FolderDescriptor turnstile{openTurnstile(fd)};
    bool inTurn = turnstile.fd < 0;
    auto& loop = os::MessageLoop::current();
    const int64_t start = loop.clock()->nowMs();
    bool said = false;
    for (;;) {
        // The turnstile is let go with its descriptor once the lock is taken or given up.
        if (!inTurn && ::flock(turnstile.fd, LOCK_EX | LOCK_NB) == 0)
            inTurn = true;
        if (inTurn) {
            if (::flock(fd, LOCK_SH | LOCK_NB) == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return false;
        }
        const int64_t waited = loop.clock()->nowMs() - start;
        if (waited >= ProjectFolder::kLockWaitMs) {
            errno = EWOULDBLOCK;
            return false;
        }
        if (!said && waited >= ProjectFolder::kLockWordMs) {
            words << "pandev-frame: waiting for the project folder " << path.string()
                  << ": another program holds its lock (for at most " << ProjectFolder::kLockWaitMs / 1000
                  << " seconds in all; Ctrl-C ends the wait)" << std::endl;
            said = true;
        }
        loop.sleep(kLockPollMs);
    }
}

std::filesystem::path temporaryFolder() {
    const auto named = os::getEnv("TMPDIR");
    return named && !named->empty() ? std::filesystem::path(*named) : std::filesystem::path("/tmp");
}

} // namespace

ProjectFolder::ProjectFolder() : ProjectFolder(temporaryFolder()) {}

ProjectFolder::ProjectFolder(const std::filesystem::path& parent) {
    clearLeftovers(parent);
    for (int tries = 0; m_lock < 0; ++tries) {
        // mkdtemp picks a name nobody has and makes the folder 0700, refusing any name that exists
        // (a link included).
        std::string pattern = (parent / kPattern).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            const int cause = errno;
            com::raise(com::err::PathFileAccessError, "pandev-frame",
                       "cannot make the project folder in " + parent.string() + ": " + std::strerror(cause));
        }
        FolderDescriptor folder{::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
        if (folder.fd >= 0 && ::flock(folder.fd, LOCK_EX | LOCK_NB) == 0 && stillThere(folder.fd, pattern)) {
            m_path = pattern;
            m_lock = folder.fd;
            folder.fd = -1;
        } else if (tries + 1 >= kMakeTries) {
            com::raise(com::err::PathFileAccessError, "pandev-frame",
                       "cannot make the project folder in " + parent.string() +
                           ": another run removed every folder made before it could be locked");
        }
    }
    becomeLive();
}

ProjectFolder::ProjectFolder(Kept, const std::filesystem::path& folder, std::ostream& words) : m_kept(true) {
    if (folder.empty())
        com::raise(com::err::PathFileAccessError, "pandev-frame", "the project folder has no name");
    // Absolute, so that the paths the run prints and a step's @project@ name it wherever the run
    // was started.
    std::error_code absolute;
    m_path = std::filesystem::absolute(folder, absolute).lexically_normal();
    const auto refuse = [this](int cause) {
        com::raise(com::err::PathFileAccessError, "pandev-frame",
                   "cannot make the project folder " + m_path.string() + ": " + std::strerror(cause));
    };
    if (absolute) {
        m_path = folder;
        refuse(absolute.value());
    }
    // The folder and the folders on its way are opened without following a link another user may
    // have placed: the run's data sets and marks go nowhere that user chose.
    const auto walked = [this, &refuse](const std::filesystem::path& path) {
        os::CheckedFolder held = os::CheckedFolder::open(path, false, os::CheckedFolder::Rule::NoOthersLinks);
        if (held.refusal() == os::CheckedFolder::Refusal::OthersMayChange)
            com::raise(com::err::PathFileAccessError, "pandev-frame",
                       "cannot take the project folder " + m_path.string() + ": " + held.part().string() +
                           " is a link that another user may have placed; it was not followed");
        if (!held)
            refuse(held.refusal() == os::CheckedFolder::Refusal::SystemError ? held.error() : ENOTDIR);
        return held;
    };
    const std::string name = m_path.filename().string();
    for (int tries = 0; m_lock < 0; ++tries) {
        const os::CheckedFolder parent = walked(m_path.parent_path());
        if (::mkdirat(parent.descriptor(), name.c_str(), 0700) == 0) {
            // The stored data sets are the user's alone, whatever the umask let through.
            if (::fchmodat(parent.descriptor(), name.c_str(), 0700, 0) != 0)
                refuse(errno);
        } else if (const int cause = errno; cause != EEXIST) {
            refuse(cause);
        }
        // A shared lock: runs of one named project may run together, while a run clearing
        // leftovers, which needs the lock alone, passes the folder by.
        const os::CheckedFolder project = walked(m_path);
        FolderDescriptor folder{::openat(project.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        if (folder.fd < 0)
            refuse(errno);
        if (!takeSharedLock(folder.fd, m_path, words)) {
            if (errno != EWOULDBLOCK)
                refuse(errno);
            com::raise(com::err::PathFileAccessError, "pandev-frame",
                       "cannot take the project folder " + m_path.string() + ": another program held its lock for " +
                           std::to_string(kLockWaitMs / 1000) + " seconds");
        }
        struct stat held {}, named {};
        if (::fstat(folder.fd, &held) == 0 && held.st_nlink > 0 &&
            ::stat(m_path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            // Named like a run's own folder, it would be cleared as a leftover once the run ended.
            markKept(folder.fd, m_path, words);
            m_lock = folder.fd;
            folder.fd = -1;
        } else if (tries + 1 >= kMakeTries) {
            refuse(EBUSY);
        }
    }
    becomeLive();
}

ProjectFolder ProjectFolder::kept(const std::filesystem::path& folder, std::ostream& words) {
    return ProjectFolder(Kept{}, folder, words);
}

ProjectFolder ProjectFolder::forRun(const std::string& named, std::ostream& words) {
    if (named.empty())
        return ProjectFolder();
    return kept(named, words);
}

void ProjectFolder::becomeLive() {
    g_live = this;
    // The files saved in a folder the user named are the run's to tell of as it ends.
    if (m_kept)
        os::ReplacedFiles::watch(m_path);
}

ProjectFolder::~ProjectFolder() {
    if (g_live == this)
        g_live = nullptr;
    if (!m_kept) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    if (m_lock >= 0)
        ::close(m_lock);
}

int ProjectFolder::clearLeftovers(const std::filesystem::path& parent) {
    const FolderDescriptor folder{::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0)
        return 0;
    std::vector<std::string> candidates;
    {
        const int listed = ::dup(folder.fd);
        DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
        if (!entries) {
            if (listed >= 0)
                ::close(listed);
            return 0;
        }
        while (const dirent* entry = ::readdir(entries))
            if (isProjectFolderName(entry->d_name))
                candidates.emplace_back(entry->d_name);
        ::closedir(entries);
    }
    int cleared = 0;
    for (const std::string& name : candidates) {
        const FolderDescriptor left{openOwnFolder(folder.fd, name.c_str())};
        if (left.fd < 0)
            continue;
        // A run waiting for the folder holds its turnstile: the folder is passed by, and the run
        // not kept from it.
        const FolderDescriptor turnstile{os::OpenedFile::open(left.fd, kTurnstile, {.lockFile = true}).release()};
        if (turnstile.fd >= 0 && ::flock(turnstile.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        // A run that lives holds the lock; the lock of one that ended went with it.
        if (::flock(left.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        // A folder the user named for several runs is no leftover, whatever its name.
        if (struct stat marker {}; ::fstatat(left.fd, kKeptMarker, &marker, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        // Removed while locked, so a run that made it just now sees it gone and makes another.
        removeContents(left.fd);
        struct stat held {}, named {};
        if (::fstat(left.fd, &held) == 0 && ::fstatat(folder.fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino &&
            ::unlinkat(folder.fd, name.c_str(), AT_REMOVEDIR) == 0)
            ++cleared;
    }
    return cleared;
}

void ProjectFolder::removeLive() {
    if (!g_live || g_live->m_kept)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_live->m_path, ignored);
}

std::vector<std::filesystem::path> ProjectFolder::savedByThisRun() { return os::ReplacedFiles::all(); }

std::string ProjectFolder::expand(std::string_view text) {
    std::string expanded(text);
    if (!g_live)
        return expanded;
    const std::string folder = g_live->m_path.string();
    for (size_t at = expanded.find(kWord); at != std::string::npos; at = expanded.find(kWord, at + folder.size()))
        expanded.replace(at, kWord.size(), folder);
    return expanded;
}

} // namespace frame
