#include "os/FileReplacement.h"

#include "os/StaleTemporaries.h"
#include "os/WriteFaults.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr int kNameAttempts = 100;

std::error_code systemError(int error) { return {error, std::generic_category()}; }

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

// The temporary file: removed when it goes, unless it took the target's name.
class Temporary {
public:
    ~Temporary() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    // Made beside the target, hidden and ending in ".tmp", so that no lookup of editor files or
    // data sets mistakes one left by a crash for the real thing.
    std::error_code create(const fs::path& target) {
        if (const int fault = WriteFaults::next(WriteFaults::Step::Create))
            return systemError(fault);
        static unsigned counter = 0;
        const std::string stem = "." + target.filename().string() + "." + std::to_string(::getpid()) + ".";
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            fs::path candidate = target.parent_path() / (stem + std::to_string(++counter) + ".tmp");
            const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                m_fd.reset(fd);
                m_path = std::move(candidate);
                return {};
            }
            if (errno != EEXIST)
                return systemError(errno);
        }
        return systemError(EEXIST);
    }
    Descriptor& descriptor() { return m_fd; }
    const fs::path& path() const { return m_path; }
    void renamed() { m_path.clear(); }

private:
    Descriptor m_fd;
    fs::path m_path;
};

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

std::error_code renameOver(const fs::path& from, const fs::path& to) {
    if (const int fault = WriteFaults::next(WriteFaults::Step::Rename))
        return systemError(fault);
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : systemError(errno);
}

// The folder's entry of the new file reaches the disk too. Its failure is not the caller's: the
// folder then holds the old file or the new one, both whole.
void flushFolder(const fs::path& folder) {
    const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

std::error_code writeInPlace(const fs::path& path, std::string_view bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0)
        return systemError(errno);
    if (auto failure = writeAll(fd.get(), bytes))
        return failure;
    return fd.close() == 0 ? std::error_code() : systemError(errno);
}

// A link is written through: the file it names gets the new content, the link stays.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(path, ec))
        return path;
    const fs::path target = fs::canonical(path, ec);
    return ec ? path : target;
}

// The old file's exclusive lock; a kept file holds a shared one.
std::error_code lockOld(const fs::path& path, Descriptor& lock) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC); // a file its owner may write, not read
    if (fd < 0)
        return systemError(errno);
    lock.reset(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return {};
    return systemError(errno == EWOULDBLOCK ? EWOULDBLOCK : errno);
}

} // namespace

struct PreparedReplacement::State {
    fs::path path;
    fs::path folder;
    Descriptor lock;
    Temporary temporary;
};

PreparedReplacement::PreparedReplacement() = default;
PreparedReplacement::~PreparedReplacement() = default;
PreparedReplacement::PreparedReplacement(PreparedReplacement&&) noexcept = default;
PreparedReplacement& PreparedReplacement::operator=(PreparedReplacement&&) noexcept = default;

std::error_code PreparedReplacement::prepare(const fs::path& givenPath, std::string_view bytes,
                                             const FileReplacement& how) {
    m_state = std::make_unique<State>();
    State& state = *m_state;
    state.path = resolved(givenPath);
    state.folder = state.path.parent_path().empty() ? fs::path(".") : state.path.parent_path();
    struct stat old {};
    const bool exists = ::stat(state.path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return systemError(errno);
    if (exists && S_ISDIR(old.st_mode))
        return systemError(EISDIR);
    // A device or a pipe is no file to replace: it takes the bytes as they come.
    if (exists && !S_ISREG(old.st_mode))
        return writeInPlace(state.path, bytes);
    // The rename would replace a file the user may not write; refused as an open would refuse it.
    if (exists && ::access(state.path.c_str(), W_OK) != 0)
        return systemError(errno);
    if (exists && how.refuseHeld) {
        if (auto failure = lockOld(state.path, state.lock))
            return failure;
    }
    StaleTemporaries::clear(state.folder);
    if (auto failure = state.temporary.create(state.path))
        return failure;
    const int fd = state.temporary.descriptor().get();
    if (auto failure = writeAll(fd, bytes))
        return failure;
    if (auto failure = flush(fd))
        return failure;
    // Best effort: a file of another owner keeps the mode a new file gets.
    if (how.permissions)
        ::fchmod(fd, static_cast<mode_t>(*how.permissions));
    else if (exists)
        ::fchmod(fd, old.st_mode & 07777);
    if (state.temporary.descriptor().close() != 0)
        return systemError(errno);
    return {};
}

std::error_code PreparedReplacement::commit() {
    if (!m_state)
        return systemError(EINVAL);
    // Written in place already (a device), or prepared by nothing.
    if (m_state->temporary.path().empty()) {
        m_state.reset();
        return {};
    }
    State& state = *m_state;
    if (auto failure = renameOver(state.temporary.path(), state.path))
        return failure;
    state.temporary.renamed();
    flushFolder(state.folder);
    m_state.reset();
    return {};
}

std::error_code replaceFile(const fs::path& path, std::string_view bytes, const FileReplacement& how) {
    PreparedReplacement replacement;
    if (auto failure = replacement.prepare(path, bytes, how))
        return failure;
    return replacement.commit();
}

} // namespace os
