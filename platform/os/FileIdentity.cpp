#include "os/FileIdentity.h"

#include "os/Files.h"

#include <sys/stat.h>

namespace os {

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

FileIdentity identityOf(const struct ::stat& status) {
    // Size and time as a cache's stamp has them, so the two never disagree about a file.
    const FileStamp stamp = stampOf(status);
    return FileIdentity{static_cast<uintmax_t>(status.st_dev), static_cast<uintmax_t>(status.st_ino), stamp.size,
                        stamp.written};
}

} // namespace os
