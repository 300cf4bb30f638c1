#pragma once
// Which file a name holds, and in what state: device and inode, size and time of the last change
// (in nanoseconds). A file replaced by another program under the same name, or changed in place,
// differs in one of them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

struct stat;

namespace os {

struct FileIdentity {
    uintmax_t device = 0;
    uintmax_t inode = 0;
    uintmax_t size = 0;
    int64_t written = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Nothing when no file is there or it cannot be examined.
std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path);
// The identity of a file examined already (stat or fstat).
FileIdentity identityOf(const struct ::stat& status);
// The whole file, as os::readFile reads it, and the identity of the file opened, taken before its
// first byte is read: what the name holds at a later look is what was read only when it is still
// that file, unchanged.
std::string readFile(const std::filesystem::path& path, FileIdentity& identity);

} // namespace os
