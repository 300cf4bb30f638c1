#include "os/Files.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/CheckedFolder.h"
#include "os/FileAppending.h"
#include "os/FileIdentity.h"
#include "os/FileReplacement.h"
#include "os/OpenedFile.h"
#include "os/SecretTexts.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* kFilesSource = "Files";

[[noreturn]] void fail(long number, const fs::path& path) { com::raiseFileError(number, kFilesSource, path.string()); }

[[noreturn]] void failWith(const std::error_code& ec, const fs::path& path) {
    com::raiseFileError(ec, kFilesSource, path.string());
}

bool isRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

[[noreturn]] void refuseTooLarge(const fs::path& path) {
    com::raise(com::err::PathFileAccessError, kFilesSource, tooLargeText(path));
}

// A stream failure carries no reason; errno still holds it right after the open.
[[noreturn]] void failOpen(const fs::path& path) { failWith(std::error_code(errno, std::generic_category()), path); }

// The whole file, with the opened file's own status. Opened without waiting, so a pipe or device
// is refused instead of blocking the open, and with no look at the path beforehand. What is no
// regular file raises 53, or for a folder 75 "Is a directory" when the caller says so.
std::string readOpened(const fs::path& path, struct stat& status, bool folderSaysSo) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int reason = errno;
        if (!isRegularFile(path))
            fail(com::err::FileNotFound, path);
        errno = reason;
        failOpen(path);
    }
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::fstat(fd, &status) != 0)
        failOpen(path);
    if (folderSaysSo && S_ISDIR(status.st_mode))
        failWith(std::error_code(EISDIR, std::generic_category()), path);
    if (!S_ISREG(status.st_mode))
        fail(com::err::FileNotFound, path);
    // The size the open file gives decides before anything is read; the read itself stops one
    // byte past the bound, so a file that grows meanwhile is refused too.
    if (static_cast<std::uintmax_t>(std::max<off_t>(status.st_size, 0)) > kMostFileBytes)
        refuseTooLarge(path);
    // Read straight into the text; the size is only a hint, as the file may change while it is
    // read. One byte more than it gives, so the read that meets the end needs no more room.
    const std::size_t most = static_cast<std::size_t>(kMostFileBytes) + 1;
    std::string bytes(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) {
            if (used >= most)
                refuseTooLarge(path);
            bytes.resize(std::min(bytes.size() * 2, most));
        }
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the end, or a failure: what was read stands, as a stream would leave it
        used += static_cast<std::size_t>(got);
    }
    if (used > kMostFileBytes)
        refuseTooLarge(path);
    bytes.resize(used);
    return bytes;
}

} // namespace

std::string tooLargeText(const fs::path& path) { return "The file '" + path.string() + "' " + std::string(kTooLargeReason); }

bool fileExists(const fs::path& path) {
    return isRegularFile(path);
}

bool folderExists(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool isLink(const fs::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode);
}

void createFolderChain(const fs::path& folder, fs::perms made) {
    // Walked from the root, each folder made with its mode, so none is ever more open than asked
    // for, and no link another user may have placed on the way is followed.
    const CheckedFolder held =
        CheckedFolder::open(folder, true, CheckedFolder::Rule::NoOthersLinks, static_cast<unsigned>(made) & 07777);
    switch (held.refusal()) {
    case CheckedFolder::Refusal::None: return;
    case CheckedFolder::Refusal::OthersMayChange:
        com::raise(com::err::PathFileAccessError, kFilesSource,
                   held.part().string() + " is a link that another user may have placed; it was not followed");
    case CheckedFolder::Refusal::SystemError:
        failWith(std::error_code(held.error(), std::generic_category()), folder);
    case CheckedFolder::Refusal::NotUsersOwn: break;
    }
    failWith(std::make_error_code(std::errc::not_a_directory), folder);
}

std::vector<fs::path> filesOfFolder(const fs::path& folder) {
    if (!folderExists(folder))
        fail(com::err::PathNotFound, folder);
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isRegularFile(it->path()))
            files.push_back(it->path());
    }
    if (ec)
        failWith(ec, folder);
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        const std::string na = a.filename().string(), nb = b.filename().string();
        const int order = com::compareNoCase(na, nb);
        return order != 0 ? order < 0 : na < nb;
    });
    return files;
}

void requireReadable(const fs::path& path) {
    // One open, judged by what it opened: a pipe put at the name is not waited on, and no look
    // at the name beforehand leaves a moment to swap it.
    const OpenedFile opened = OpenedFile::open(path, {.followSafeLink = true});
    if (opened)
        return;
    const std::error_code& cause = opened.error();
    if (cause == std::errc::is_a_directory || (cause == std::errc::permission_denied && folderExists(path)))
        failWith(std::error_code(EISDIR, std::generic_category()), path);
    if (opened.refusedWhatItFound() || cause == std::errc::no_such_file_or_directory ||
        cause == std::errc::not_a_directory)
        fail(com::err::FileNotFound, path);
    failWith(cause, path);
}

void copyFile(const fs::path& from, const fs::path& to, bool overwrite) {
    // One look at the source: what is read, its mode and which file it is come from the one open.
    struct stat source {};
    const std::string bytes = readOpened(from, source, true);
    const fs::path target = folderExists(to) ? to / from.filename() : to;
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) {
        if (existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
            fail(com::err::PermissionDenied, target); // a file is no copy of itself
        if (!overwrite)
            fail(com::err::FileAlreadyExists, target);
    }
    // Through the write road: a copy that fails half-way leaves the old target as it was.
    const auto permissions = static_cast<fs::perms>(source.st_mode & 07777);
    if (const auto failure = replaceFile(target, bytes, {.permissions = permissions}))
        failWith(failure, target);
}

void deleteFile(const fs::path& path) {
    if (!isRegularFile(path))
        fail(com::err::FileNotFound, path);
    std::error_code ec;
    fs::remove(path, ec);
    if (ec)
        failWith(ec, path);
}

FileStamp stampOf(const struct ::stat& status) {
    return FileStamp{static_cast<uintmax_t>(std::max<off_t>(status.st_size, 0)),
                     static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

std::optional<FileStamp> fileStamp(const fs::path& path) {
    // One look at the file: size and time of writing from the same status.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return stampOf(status);
}

com::Date lastModified(const fs::path& path) {
    std::error_code ec;
    const auto written = fs::last_write_time(path, ec);
    if (ec)
        fail(com::err::FileNotFound, path);
    using namespace std::chrono;
    const auto sys = time_point_cast<milliseconds>(file_clock::to_sys(written));
    const std::time_t seconds = system_clock::to_time_t(time_point_cast<system_clock::duration>(sys));
    const auto ms = sys.time_since_epoch().count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return com::Date::fromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                local.tm_sec + (ms < 0 ? 0 : static_cast<double>(ms) / 1000.0));
}

namespace {

// Trace files are written this way, so the secrets are masked on the way out.
void appendMasked(const fs::path& path, std::string_view text, std::string_view ending) {
    std::string masked = SecretTexts::mask(text);
    masked += ending;
    if (const auto failure = appendToFile(path, masked))
        failWith(failure, path);
}

} // namespace

void appendLine(const fs::path& path, std::string_view text) { appendMasked(path, text, "\r\n"); }

void appendText(const fs::path& path, std::string_view text) { appendMasked(path, text, ""); }

std::string readFile(const fs::path& path) {
    FileStamp stamp;
    return readFile(path, stamp);
}

std::string readFile(const fs::path& path, FileStamp& stamp) {
    struct stat status {};
    std::string bytes = readOpened(path, status, false);
    stamp = stampOf(status);
    return bytes;
}

std::string readFile(const fs::path& path, FileIdentity& identity) {
    struct stat status {};
    std::string bytes = readOpened(path, status, false);
    identity = identityOf(status);
    return bytes;
}

void writeFile(const fs::path& path, std::string_view bytes) {
    if (const auto failure = replaceFile(path, bytes))
        failWith(failure, path);
}

} // namespace os
