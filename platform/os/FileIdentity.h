#pragma once
// Which file a name holds, and in what state: device and inode, size and time of the last change
// (in nanoseconds). A file replaced by another program under the same name, or changed in place,
// differs in one of them.

#include <cstdint>
#include <filesystem>
#include <optional>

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

} // namespace os
