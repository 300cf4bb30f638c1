#include "os/FileReplacement.h"

#include "os/CheckedFolder.h"
#include "os/InterruptionCheck.h"
#include "os/MessageLoop.h"
#include "os/ReplacedFiles.h"
#include "os/StaleTemporaries.h"
#include "os/WriteFaults.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr int kNameAttempts = 100;
// The pause between two tries of a lock another program holds.
constexpr int64_t kHeldPauseMs = 10;
// The longest name of a folder entry, in bytes (NAME_MAX).
constexpr std::size_t kLongestName = 255;

std::error_code systemError(int error) { return {error, std::generic_category()}; }

// What a name held when a write refused it, as the refusal's code: the refusal names it, not what
// the name holds by the time the user reads the message.
enum class Found : int { AnyButARegularFile = 0, Link, LinkToNothing, Folder, Pipe, Socket, Device, RegularFile };

const char* foundText(Found found) {
    switch (found) {
    case Found::Link: return "a symbolic link";
    case Found::LinkToNothing: return "a symbolic link to nothing";
    case Found::Folder: return "a folder";
    case Found::Pipe: return "a named pipe";
    case Found::Socket: return "a socket";
    case Found::Device: return "a device";
    case Found::RegularFile: return "a regular file";
    case Found::AnyButARegularFile: break;
    }
    return "no regular file";
}

// The refusals of the write road that no errno names.
class ReplacementCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "os.replacement"; }
    std::string message(int found) const override {
        if (found == kLinkOnTheWay)
            return "A folder on the way to it is a link that another user may have placed; it was not followed";
        return std::string("Not a regular file: ") + foundText(static_cast<Found>(found)) +
               " was at the name, which a save never follows nor writes into";
    }
    // Every refusal of what the name held is the one condition, whatever it found.
    std::error_condition default_error_condition(int value) const noexcept override {
        if (value == kLinkOnTheWay)
            return {value, *this};
        return {static_cast<int>(Found::AnyButARegularFile), *this};
    }
    static constexpr int kLinkOnTheWay = 100;
};

const ReplacementCategory& replacementCategory() {
    static const ReplacementCategory category;
    return category;
}

// leadsSomewhere: for a link, whether what it names exists.
Found foundIn(const struct stat& status, bool leadsSomewhere) {
    if (S_ISLNK(status.st_mode))
        return leadsSomewhere ? Found::Link : Found::LinkToNothing;
    if (S_ISREG(status.st_mode))
        return Found::RegularFile;
    if (S_ISDIR(status.st_mode))
        return Found::Folder;
    if (S_ISFIFO(status.st_mode))
        return Found::Pipe;
    if (S_ISSOCK(status.st_mode))
        return Found::Socket;
    return Found::Device;
}

// The refusal of what the status shows at the name in the folder.
std::error_code notARegularFileAt(int folder, const std::string& name, const struct stat& status) {
    struct stat target {};
    const bool leadsSomewhere = ::fstatat(folder, name.c_str(), &target, 0) == 0;
    return {static_cast<int>(foundIn(status, leadsSomewhere)), replacementCategory()};
}

} // namespace

std::error_condition notARegularFile() {
    return {static_cast<int>(Found::AnyButARegularFile), replacementCategory()};
}

std::string foundBy(const std::error_code& refusal) {
    if (refusal.category() != replacementCategory())
        return foundText(Found::AnyButARegularFile);
    return foundText(static_cast<Found>(refusal.value()));
}

std::error_code linkOnTheWay() { return {ReplacementCategory::kLinkOnTheWay, replacementCategory()}; }

std::string whatIsAt(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "nothing";
    struct stat target {};
    return foundText(foundIn(status, ::stat(path.c_str(), &target) == 0));
}

// The parts a prepared replacement holds, in a named namespace: g++ warns when a class that other
// files may name (PreparedReplacement::State) holds a member of a type of this file alone.
namespace replacement {

// Closes the descriptor when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    // Closes now: a file system may tell of a lost write only at the close.
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result;
    }

private:
    int m_fd = -1;
};

// ".<file name>.<process id>.<n>.tmp", within the longest name a folder takes: the file's name
// is cut as far as needed (never inside a character), so a file of the longest legal name has a
// temporary too, which StaleTemporaries still knows by its process id.
std::string temporaryName(std::string_view fileName, unsigned counter) {
    const std::string tail = "." + std::to_string(::getpid()) + "." + std::to_string(counter) + ".tmp";
    const std::size_t room = kLongestName - 1 - tail.size();
    std::size_t kept = std::min(fileName.size(), room);
    // A UTF-8 character's continuation bytes are 10xxxxxx: the cut goes before its first byte.
    while (kept > 0 && kept < fileName.size() && (static_cast<unsigned char>(fileName[kept]) & 0xC0) == 0x80)
        --kept;
    return "." + std::string(fileName.substr(0, kept)) + tail;
}

// The temporary file, in the held folder: removed when it goes, unless it took the target's name.
class Temporary {
public:
    ~Temporary() {
        if (!m_name.empty())
            ::unlinkat(m_folder, m_name.c_str(), 0);
    }
    // Made beside the target, hidden and ending in ".tmp", so that no lookup of editor files or
    // data sets mistakes one left by a crash for the real thing. It has its final mode before its
    // first byte: made private and opened up only as far as the mode given, so a secret written
    // into it is never readable by others on the way, nor after a kill.
    std::error_code create(int folder, const std::string& name, std::optional<mode_t> mode) {
        if (const int fault = WriteFaults::next(WriteFaults::Step::Create))
            return systemError(fault);
        static unsigned counter = 0;
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string candidate = temporaryName(name, ++counter);
            // Without a mode of its own the new file gets what the user's mask allows.
            const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
            const int fd = ::openat(folder, candidate.c_str(), flags, mode ? 0600 : 0666);
            if (fd >= 0) {
                m_fd.reset(fd);
                m_folder = folder;
                m_name = std::move(candidate);
                if (mode && ::fchmod(fd, *mode) != 0)
                    return systemError(errno);
                return {};
            }
            if (errno != EEXIST)
                return systemError(errno);
        }
        return systemError(EEXIST);
    }
    Descriptor& descriptor() { return m_fd; }
    const std::string& name() const { return m_name; }
    void renamed() { m_name.clear(); }

private:
    Descriptor m_fd;
    int m_folder = -1; // the held folder's, which outlives the temporary
    std::string m_name;
};

} // namespace replacement

namespace {

using replacement::Descriptor;
using replacement::Temporary;

std::error_code writeAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        int fault = 0;
        const std::size_t wanted = WriteFaults::allowed(done, std::min(kBlock, bytes.size() - done), fault);
        if (fault != 0)
            return systemError(fault);
        const ssize_t put = ::write(fd, bytes.data() + done, wanted);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return systemError(errno);
        if (put == 0)
            return systemError(EIO);
        done += static_cast<std::size_t>(put);
    }
    return {};
}

std::error_code flush(int fd) {
    if (const int fault = WriteFaults::next(WriteFaults::Step::Flush))
        return systemError(fault);
    return ::fsync(fd) == 0 ? std::error_code() : systemError(errno);
}

std::error_code renameOver(int folder, const std::string& from, const std::string& to) {
    if (const int fault = WriteFaults::next(WriteFaults::Step::Rename))
        return systemError(fault);
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? std::error_code() : systemError(errno);
}

// The folder's entry of the new file reaches the disk too. Its failure is not the caller's: the
// folder then holds the old file or the new one, both whole.
void flushFolder(int folder) {
    const Descriptor fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

std::error_code writeInPlace(const fs::path& path, std::string_view bytes) {
    // Not waiting for a reader of a pipe: a pipe nobody reads refuses at once.
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return systemError(errno);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    if (auto failure = writeAll(fd.get(), bytes))
        return failure;
    return fd.close() == 0 ? std::error_code() : systemError(errno);
}

fs::path folderOf(const fs::path& path) { return path.parent_path().empty() ? fs::path(".") : path.parent_path(); }

// Nobody but this user may change the folder's entries: the user owns it and neither its group
// nor others may write it (an access list's entries show in the group's bits).
bool onlyOursToChange(const fs::path& folder) {
    struct stat status {};
    return ::stat(folder.c_str(), &status) == 0 && status.st_uid == ::geteuid() &&
           (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A link that the user keeps in a folder of their own is written through: the file it names gets
// the new content, the link stays. A link in a folder others may change may have been put there
// by one of them, to have this program (perhaps run for an administrator) write a file of its
// choice: it is replaced itself, and the file it names stays untouched.
// The link's own target is taken, not what its path resolves to: the folders on the way to the
// target are judged as they are walked (CheckedFolder).
fs::path resolved(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode) || !onlyOursToChange(folderOf(path)))
        return path;
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec)
        return path;
    return (target.is_absolute() ? target : folderOf(path) / target).lexically_normal();
}

// The folder that holds the file, walked from the root without following a link another user
// may have placed (CheckedFolder::Rule::NoOthersLinks); everything of the write happens in it.
std::error_code holdFolder(const fs::path& folder, CheckedFolder& held) {
    held = CheckedFolder::open(folder, false, CheckedFolder::Rule::NoOthersLinks);
    switch (held.refusal()) {
    case CheckedFolder::Refusal::None: return {};
    case CheckedFolder::Refusal::SystemError: return systemError(held.error());
    case CheckedFolder::Refusal::OthersMayChange: return linkOnTheWay();
    case CheckedFolder::Refusal::NotUsersOwn: return systemError(ENOTDIR);
    }
    return systemError(EINVAL);
}

// What the name holds now, as the replacement sees it: a link left unresolved counts as no file.
struct Old {
    bool exists = false;
    struct stat status {};
};

std::error_code examine(int folder, const std::string& name, Old& old, bool regularOnly) {
    if (::fstatat(folder, name.c_str(), &old.status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::error_code() : systemError(errno);
    if (regularOnly && !S_ISREG(old.status.st_mode))
        return notARegularFileAt(folder, name, old.status);
    old.exists = !S_ISLNK(old.status.st_mode);
    if (old.exists && S_ISDIR(old.status.st_mode))
        return systemError(EISDIR);
    return {};
}

// How often the lock of a file that another writer keeps replacing, or a free name that another
// writer keeps taking, is tried before the write gives up as if the file were held.
constexpr int kLockAttempts = 8;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The old file's exclusive lock; a kept file holds a shared one. The lock holds only while the
// name still names the locked file: one renamed over it between the open and the lock is locked
// in its turn. locked: the locked file as it is, its content now fixed for every writer that
// keeps to the lock.
// Takes the file's exclusive lock. Another program's save holds it for its write, flush and
// rename: that is waited out, for a bounded while on the thread's clock; a holder that keeps it
// longer is refused (EWOULDBLOCK). The wait runs none of the loop's calls (its caller is in the
// middle of a write), and makes the program's check for a signal between tries.
std::error_code waitForLock(int fd) {
    auto& loop = MessageLoop::current();
    const int64_t start = loop.clock()->nowMs();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return systemError(errno);
        if (loop.clock()->nowMs() - start >= kHeldWaitMilliseconds)
            return systemError(EWOULDBLOCK);
        InterruptionCheck::run();
        loop.sleep(kHeldPauseMs, false);
    }
}

std::error_code lockOld(int folder, const std::string& name, bool regularOnly, Descriptor& lock, struct stat& locked) {
    // A file that is to stay a regular file is opened as one: a link put at the name meanwhile is
    // not followed, a pipe not waited on.
    const int flags = O_CLOEXEC | (regularOnly ? O_NOFOLLOW | O_NONBLOCK : 0);
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        int fd = ::openat(folder, name.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == EACCES)
            fd = ::openat(folder, name.c_str(), O_WRONLY | flags); // a file its owner may write, not read
        if (fd < 0 && regularOnly && errno == ELOOP) {
            struct stat link {};
            if (::fstatat(folder, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
                link.st_mode = S_IFLNK; // a link that went again: still the link refused
            return notARegularFileAt(folder, name, link);
        }
        if (fd < 0)
            return systemError(errno);
        lock.reset(fd);
        if (auto failure = waitForLock(fd))
            return failure;
        struct stat named {};
        if (::fstat(fd, &locked) != 0)
            return systemError(errno);
        if (regularOnly && !S_ISREG(locked.st_mode))
            return notARegularFileAt(folder, name, locked);
        if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(named, locked))
            return {};
    }
    return systemError(EWOULDBLOCK);
}

// Renames the temporary to a name that no file holds, never over one that appeared meanwhile.
std::error_code takeFreeName(int folder, const std::string& from, const std::string& to) {
    if (const int fault = WriteFaults::next(WriteFaults::Step::Rename))
        return systemError(fault);
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return systemError(errno);
    // A file system without the call: a second link takes only a free name, and the first goes.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return systemError(errno);
    ::unlinkat(folder, from.c_str(), 0);
    return {};
}

} // namespace

struct PreparedReplacement::State {
    fs::path given; // the name as the caller knows it
    fs::path path;
    fs::path folder;
    std::string name;
    // Held from the check to the rename: the temporary is made, and renamed, in this folder.
    CheckedFolder held;
    Descriptor lock;
    Temporary temporary;
    // The name was free when it was approved: the commit takes it only while it still is.
    bool onlyFreeName = false;
    std::optional<FileIdentity> written;
};

PreparedReplacement::PreparedReplacement() = default;
PreparedReplacement::~PreparedReplacement() = default;
PreparedReplacement::PreparedReplacement(PreparedReplacement&&) noexcept = default;
PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&&) noexcept = default;

std::error_code PreparedReplacement::prepare(const fs::path& givenPath, std::string_view bytes,
                                             const FileReplacement& how) {
    m_state = std::make_unique<State>();
    State& state = *m_state;
    state.given = givenPath;
    state.path = how.regularOnly ? givenPath : resolved(givenPath);
    state.folder = folderOf(state.path);
    state.name = state.path.filename().string();
    if (auto failure = holdFolder(state.folder, state.held))
        return failure;
    const int folder = state.held.descriptor();
    Old old;
    if (auto failure = examine(folder, state.name, old, how.regularOnly))
        return failure;
    // A device or a pipe takes the bytes as they come, so it could not wait for the commit: where
    // files are to change together, it would be written before it is known that all of them can be.
    if (old.exists && !S_ISREG(old.status.st_mode))
        return systemError(ENOTSUP);
    // The rename would replace a file the user may not write; refused as an open would refuse it.
    if (old.exists && ::faccessat(folder, state.name.c_str(), W_OK, 0) != 0)
        return systemError(errno);
    std::optional<FileIdentity> now;
    if (old.exists && how.refuseHeld) {
        struct stat locked {};
        if (auto failure = lockOld(folder, state.name, how.regularOnly, state.lock, locked))
            return failure;
        now = identityOf(locked);
    } else if (old.exists) {
        now = identityOf(old.status);
    }
    if (how.approve) {
        if (!how.approve(now))
            return std::make_error_code(std::errc::operation_canceled);
        state.onlyFreeName = !now;
    }
    StaleTemporaries::clearBeforeWrite(state.folder);
    std::optional<mode_t> mode;
    if (how.permissions)
        mode = static_cast<mode_t>(*how.permissions) & 07777;
    else if (old.exists)
        mode = old.status.st_mode & 07777;
    if (auto failure = state.temporary.create(folder, state.name, mode))
        return failure;
    const int fd = state.temporary.descriptor().get();
    if (auto failure = writeAll(fd, bytes))
        return failure;
    if (auto failure = flush(fd))
        return failure;
    if (struct stat status {}; ::fstat(fd, &status) == 0)
        state.written = identityOf(status);
    if (state.temporary.descriptor().close() != 0)
        return systemError(errno);
    return {};
}

std::error_code PreparedReplacement::commit() {
    if (!m_state || m_state->temporary.name().empty())
        return systemError(EINVAL);
    State& state = *m_state;
    const int folder = state.held.descriptor();
    const auto failure = state.onlyFreeName ? takeFreeName(folder, state.temporary.name(), state.name)
                                            : renameOver(folder, state.temporary.name(), state.name);
    if (failure)
        return failure;
    state.temporary.renamed();
    flushFolder(folder);
    ReplacedFiles::note(state.given);
    m_written = state.written;
    m_state.reset();
    return {};
}

std::error_code replaceFile(const fs::path& path, std::string_view bytes, const FileReplacement& how) {
    // A device or a pipe alone takes the bytes as they come; there is no file to replace.
    const fs::path target = how.regularOnly ? path : resolved(path);
    CheckedFolder held;
    if (auto failure = holdFolder(folderOf(target), held))
        return failure;
    Old old;
    if (auto failure = examine(held.descriptor(), target.filename().string(), old, how.regularOnly))
        return failure;
    if (old.exists && !S_ISREG(old.status.st_mode))
        return writeInPlace(target, bytes);
    // A file that took the free name between the approval and the commit is examined in its turn.
    for (int attempt = 0;; ++attempt) {
        PreparedReplacement replacement;
        if (auto failure = replacement.prepare(path, bytes, how))
            return failure;
        auto failure = replacement.commit();
        if (failure == std::errc::file_exists && how.approve && attempt + 1 < kLockAttempts)
            continue;
        if (!failure && how.written && replacement.written())
            *how.written = *replacement.written();
        return failure;
    }
}

} // namespace os
