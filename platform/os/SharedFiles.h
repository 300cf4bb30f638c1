#pragma once
// Files that several openers share: the read-only attribute, a move, and a writer whom a kept
// file (os/KeptFile.h) or the read-only attribute refuses. Failures raise com::Error with the
// file-system numbers of os/Files.h; a writer's errors carry the system's text alone, as the
// caller names the file.

#include "os/FileIdentity.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace os {

// The read-only attribute: its owner may not write the file. Setting it takes every write
// permission away; clearing it gives the owner's back.
bool isReadOnlyFile(const std::filesystem::path& path);
void setReadOnlyFile(const std::filesystem::path& path, bool readOnly);

// Moves (renames) a file: a missing source raises 53, an existing target 58.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

// The numbers a write failure raises beside 70 and 75: the disk is full, the system failed on the
// way (a size limit, an input/output error, a refused rename), or the name holds no regular file.
constexpr long kDiskFull = 61;
constexpr long kDeviceError = 57;
constexpr long kNotARegularFile = 52;

// Replaces the file whole by the bytes (os/FileReplacement.h), or leaves it as it was: a file that
// a KeptFile holds, in this process or another, raises 70 before anything is made; a file the user
// may not write (read-only, no access to it or its folder, a read-only file system) 75; a link, a
// pipe or a folder at the name 52 ("Not a regular file: a symbolic link"), never followed or written
// into; a full disk 61 and any other failure 57. Each carries the system's own text ("No space left
// on device", "File too large").
void writeSharedFile(const std::filesystem::path& path, std::string_view bytes);

// The same, the file's check and its exclusive lock one step: approve is asked, with the lock
// held, what the name holds then (nothing when no file is there). The identity of the written
// file; nothing when approve said no and the file stayed as it was.
using WriteApproval = std::function<bool(const std::optional<FileIdentity>& now)>;
std::optional<FileIdentity> writeSharedFile(const std::filesystem::path& path, std::string_view bytes,
                                            const WriteApproval& approve);

} // namespace os
