/*
 * Answers questions about files named by path texts and creates, copies, moves, deletes and
 * protects them, raising failures as com errors. Texts pass through nativePath before they reach
 * the disk. CopyFile, DeleteFile and anyFileMatches share matchingFiles, which turns a spec with
 * wildcards in its last part into a list of files. The list is complete before the first file is
 * changed.
 */
#include "os/DiskFileSystemObject.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "os/FileReplacement.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "os/SharedFiles.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* kDiskFileSystemObjectSource = "Scripting.FileSystemObject";

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The folder part and the file name of a path text.
std::pair<std::string_view, std::string_view> splitName(std::string_view spec) {
    // Both separators count, and the last one stays with the folder: "in\a*.txt" gives "in\" and
    // "a*.txt", and "/x" gives "/", not an empty folder.
    const size_t at = spec.find_last_of("\\/");
    if (at == std::string_view::npos)
        return {std::string_view{}, spec};
    return {spec.substr(0, at + 1), spec.substr(at + 1)};
}

bool hasWildcard(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }

// A link is no file of its own: it is never read-only, whatever the file it names is.
bool isReadOnly(const fs::path& file) {
    // The owner's write bit alone stands for the read-only flag. A path that can't be looked up,
    // or that is no regular file, counts as not read-only.
    struct stat status {};
    return ::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & S_IWUSR) == 0;
}

// One UTF-8 character from the front of the text.
size_t characterLength(std::string_view text) {
    // Bytes of the form 10xxxxxx continue a character, so "?" takes a two-byte letter whole. The
    // text must not be empty, since the answer is at least 1.
    size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return length;
}

// Expects both texts already case-folded. starP is the last "*" met and starN the place in the
// name where the rest of the pattern was last tried. For "abcb" against "*b", the "b" at 1 matches
// but leaves "cb" over, so the star takes more, until the "b" at 3 ends both texts.
bool matchFolded(std::string_view name, std::string_view pattern) {
    // Backtracking to the last "*" keeps the match linear in practice.
    size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            n += characterLength(name.substr(n));
            ++p;
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++n;
            ++p;
        } else if (starP != std::string_view::npos) {
            // The last star swallows one more character and the pattern after it is tried anew.
            // Earlier stars need no retry: what they took already left the longest rest for the
            // last one.
            p = starP + 1;
            starN += characterLength(name.substr(starN));
            n = starN;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

bool DiskFileSystemObject::matchesWildcard(std::string_view name, std::string_view pattern) {
    return matchFolded(com::foldCase(name), com::foldCase(pattern));
}

std::vector<fs::path> DiskFileSystemObject::matchingFiles(std::string_view fileSpec) {
    const auto [folderText, name] = splitName(fileSpec);
    // Wildcards are looked for in the name only; in the folder part they are not expanded.
    if (!hasWildcard(name)) {
        const fs::path file = nativePath(fileSpec);
        return fileExists(file) ? std::vector<fs::path>{file} : std::vector<fs::path>{};
    }
    // A bare "*.txt" has no folder part and means the current folder.
    const fs::path folder = folderText.empty() ? fs::path(".") : nativePath(folderText);
    std::vector<fs::path> matches;
    if (!folderExists(folder))
        return matches;
    for (fs::path& file : filesOfFolder(folder)) {
        if (matchesWildcard(file.filename().string(), name))
            matches.push_back(std::move(file));
    }
    return matches;
}

// An empty text names nothing (a native path would make it the current folder).
bool DiskFileSystemObject::FolderExists(std::string_view path) { return !path.empty() && folderExists(nativePath(path)); }

bool DiskFileSystemObject::FileExists(std::string_view path) { return !path.empty() && fileExists(nativePath(path)); }

void DiskFileSystemObject::CreateFolder(std::string_view path) {
    const fs::path folder = nativePath(path);
    std::error_code ec;
    // The link itself is looked at, so even a link to nothing takes the name.
    if (fs::exists(fs::symlink_status(folder, ec)))
        com::raiseFileError(com::err::FileAlreadyExists, kDiskFileSystemObjectSource, std::string(path));
    // Only the last folder of the path is made; its parent must exist.
    if (!folderExists(folder.parent_path()))
        com::raiseFileError(com::err::PathNotFound, kDiskFileSystemObjectSource, std::string(path));
    fs::create_directory(folder, ec);
    if (ec)
        com::raiseFileError(ec, kDiskFileSystemObjectSource, std::string(path));
}

void DiskFileSystemObject::CopyFile(std::string_view source, std::string_view destination, bool overwrite) {
    const std::vector<fs::path> files = matchingFiles(source);
    if (files.empty())
        com::raiseFileError(com::err::FileNotFound, kDiskFileSystemObjectSource, std::string(source));
    const fs::path target = nativePath(destination);
    // Any one of three signs makes the destination a folder: a wildcard in the source, a closing
    // separator, or a folder already there. So "*.txt" to a missing "out" raises PathNotFound
    // instead of writing a file named "out".
    const bool intoFolder = hasWildcard(splitName(source).second) ||
                            (!destination.empty() && isSeparator(destination.back())) || folderExists(target);
    if (intoFolder && !folderExists(target))
        com::raiseFileError(com::err::PathNotFound, kDiskFileSystemObjectSource, std::string(destination));
    // Every target is checked and every copy made into its temporary before the first target is
    // replaced: a refused or failed copy leaves all the targets as they were.
    std::vector<std::pair<fs::path, fs::path>> copies;
    for (const fs::path& file : files) {
        const fs::path to = intoFolder ? target / file.filename() : target;
        // Read-only is tested before overwrite, so such a target gives PermissionDenied even when
        // overwrite is false.
        if (fileExists(to)) {
            // Windows refuses to overwrite a read-only file; the copy must not silently succeed here.
            if (isReadOnly(to))
                com::raiseFileError(com::err::PermissionDenied, kDiskFileSystemObjectSource, to.string());
            if (!overwrite)
                com::raiseFileError(com::err::FileAlreadyExists, kDiskFileSystemObjectSource, to.string());
        }
        copies.emplace_back(file, to);
    }
    // Each entry belongs to the copy at the same index; the commit loop relies on this to name the
    // target that failed.
    std::vector<PreparedReplacement> prepared(copies.size());
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const auto& [from, to] = copies[i];
        std::error_code ec;
        // The status follows a link, as the permissions wanted are those of the file whose content
        // is read.
        const auto permissions = fs::status(from, ec).permissions();
        if (ec)
            com::raiseFileError(ec, kDiskFileSystemObjectSource, from.string());
        if (const auto failure = prepared[i].prepare(to, readFile(from), {.permissions = permissions}))
            com::raiseFileError(failure, kDiskFileSystemObjectSource, to.string());
    }
    // Reached only after each prepare has succeeded. Committing inside the loop above would
    // replace early targets before a later source proved unreadable.
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (const auto failure = prepared[i].commit())
            com::raiseFileError(failure, kDiskFileSystemObjectSource, copies[i].second.string());
    }
}

void DiskFileSystemObject::MoveFile(std::string_view source, std::string_view destination) {
    moveFile(nativePath(source), nativePath(destination));
}

void DiskFileSystemObject::DeleteFile(std::string_view fileSpec, bool force) {
    const std::vector<fs::path> files = matchingFiles(fileSpec);
    if (files.empty())
        com::raiseFileError(com::err::FileNotFound, kDiskFileSystemObjectSource, std::string(fileSpec));
    for (const fs::path& file : files) {
        // Tested file by file just before its deletion: without force, a read-only file ends the
        // run, and the files listed before it are already deleted.
        if (!force && isReadOnly(file))
            com::raiseFileError(com::err::PermissionDenied, kDiskFileSystemObjectSource, file.string());
        deleteFile(file);
    }
}

bool DiskFileSystemObject::anyFileMatches(std::string_view fileSpec) { return !matchingFiles(fileSpec).empty(); }

bool DiskFileSystemObject::IsReadOnly(std::string_view path) { return isReadOnly(nativePath(path)); }

void DiskFileSystemObject::SetReadOnly(std::string_view path, bool readOnly) {
    const fs::path file = nativePath(path);
    // Changed through the opened file itself, which is no link: a link put in its place (by
    // anyone who may write the folder) would otherwise pass the change to the file it names.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // O_NOFOLLOW makes open fail with ELOOP when the last part is a link, which is reported like a
    // missing file.
    if (fd < 0 && (errno == ENOENT || errno == ELOOP))
        com::raiseFileError(com::err::FileNotFound, kDiskFileSystemObjectSource, std::string(path));
    if (fd < 0)
        com::raiseFileError(std::error_code(errno, std::generic_category()), kDiskFileSystemObjectSource, std::string(path));
    // Closes the descriptor on each way out, including the raises below.
    const struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    // A folder can be opened for reading too, so the type is checked on the opened file; what is
    // not a regular file counts as not found.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        com::raiseFileError(com::err::FileNotFound, kDiskFileSystemObjectSource, std::string(path));
    // Only the owner's bit changes: 0664 becomes 0464 and then 0664 again, while the group's write
    // bit stays.
    const mode_t mode = readOnly ? (status.st_mode & ~S_IWUSR) : (status.st_mode | S_IWUSR);
    // st_mode also carries the file type; the mask keeps just the permission and special bits, so
    // 0100444 is passed as 0444.
    if (::fchmod(fd, mode & 07777) != 0)
        com::raiseFileError(std::error_code(errno, std::generic_category()), kDiskFileSystemObjectSource, std::string(path));
}

} // namespace os
