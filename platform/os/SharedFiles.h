#pragma once
// Files that several openers share: the read-only attribute, a move, and a writer whom a kept
// file (os/KeptFile.h) or the read-only attribute refuses. Failures raise com::Error with the
// file-system numbers of os/Files.h; a refused writer's 70 and 75 carry the system's text alone,
// as the caller names the file.

#include <filesystem>
#include <string_view>

namespace os {

// The read-only attribute: its owner may not write the file. Setting it takes every write
// permission away; clearing it gives the owner's back.
bool isReadOnlyFile(const std::filesystem::path& path);
void setReadOnlyFile(const std::filesystem::path& path, bool readOnly);

// Moves (renames) a file: a missing source raises 53, an existing target 58.
void moveFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates or truncates the file and writes the bytes: a file that a KeptFile holds, in this
// process or another, raises 70 and a read-only file 75, before anything of the file changed.
void writeSharedFile(const std::filesystem::path& path, std::string_view bytes);

} // namespace os
