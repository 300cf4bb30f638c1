#pragma once

#include "com/Date.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct stat;

namespace os {

// File helpers at the file-system boundary. Failures raise com::Error with the numbers the
// original file-system object used (com::raiseFileError): 53 file not found, 58 file already
// exists, 70 permission denied, 76 path not found, 75 any other access error.

bool fileExists(const std::filesystem::path& path);
bool folderExists(const std::filesystem::path& path);
// The name itself is a link (to whatever, or to nothing).
bool isLink(const std::filesystem::path& path);

// Creates every missing folder of the chain, each with the given permissions from the start (the
// process's umask may take more away); an existing chain is fine and keeps its permissions.
void createFolderChain(const std::filesystem::path& folder, std::filesystem::perms made = std::filesystem::perms::all);

// The regular files of a folder (full paths), ordered by name without regard to case.
std::vector<std::filesystem::path> filesOfFolder(const std::filesystem::path& folder);

// Raises, naming the path, what keeps a file from being read: 53 when there is none (a pipe, a
// device, a link another user may have placed: no file to read; os/OpenedFile.h), 75 ("Is a
// directory") for a folder, 70 when it may not be read.
void requireReadable(const std::filesystem::path& path);

// Copies a file; a target that is an existing folder receives the file under its own name.
// An existing target file raises 58 unless overwrite is set; copying a file onto itself raises 70.
// A source that cannot be read raises as requireReadable does, naming the source.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to, bool overwrite);

void deleteFile(const std::filesystem::path& path);

// Local time of the last change.
com::Date lastModified(const std::filesystem::path& path);

// Size and time of the last change as the file system keeps them: what a cache compares to tell
// whether a file it read was rewritten since.
struct FileStamp {
    uintmax_t size = 0;
    int64_t written = 0;

    bool operator==(const FileStamp&) const = default;
};
// Nothing when the file cannot be examined.
std::optional<FileStamp> fileStamp(const std::filesystem::path& path);
// The stamp of a file examined already (stat or fstat).
FileStamp stampOf(const struct ::stat& status);

// Appends the line and a CR LF, creating the file for the user alone when missing, through the
// appending road (os/FileAppending.h): in a folder others may change, never through a link nor
// into a file not the user's own. Registered secrets are masked (os/SecretTexts.h).
void appendLine(const std::filesystem::path& path, std::string_view line);
// The same without the line end: the text as it is.
void appendText(const std::filesystem::path& path, std::string_view text);

// The most bytes a file read whole may hold, the bound the XML parser puts on a document too.
// A larger file is refused (75, naming the file and the bound) before any of it is read, and a
// file that grows while it is read is refused when it passes the bound: no file, however large
// or sparse, costs more memory than this.
constexpr std::uintmax_t kMostFileBytes = 64 * 1024 * 1024;
// Why a file beyond the bound is refused, in the words the XML parser uses for a document beyond
// its own; tooLargeText names the file before it.
constexpr std::string_view kTooLargeReason = "is larger than 64 MB, the most a document may be.";
static_assert(kMostFileBytes == 64 * 1024 * 1024, "kTooLargeReason names the bound");
std::string tooLargeText(const std::filesystem::path& path);

// Whole files as bytes, within kMostFileBytes. A copy (copyFile) reads its source the same way.
std::string readFile(const std::filesystem::path& path);
// The same, with the stamp of the file that was opened.
std::string readFile(const std::filesystem::path& path, FileStamp& stamp);
void writeFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace os
