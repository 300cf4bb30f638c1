#include "os/FileIdentity.h"

#include <sys/stat.h>

namespace os {

std::optional<FileIdentity> fileIdentity(const std::filesystem::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return identityOf(status);
}

FileIdentity identityOf(const struct ::stat& status) {
    return FileIdentity{static_cast<uintmax_t>(status.st_dev), static_cast<uintmax_t>(status.st_ino),
                        static_cast<uintmax_t>(status.st_size),
                        static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec};
}

} // namespace os
