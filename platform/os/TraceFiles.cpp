#include "os/TraceFiles.h"

#include "com/Error.h"
#include "os/Environment.h"
#include "os/Paths.h"
#include "os/SecretTexts.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr const char* kTraceFilesSource = "TraceFiles";
constexpr const char* kFolderName = "pandev";

[[noreturn]] void refuse(const std::string& description) {
    com::raise(com::err::PathFileAccessError, kTraceFilesSource, description);
}

[[noreturn]] void failTraceFile(int error, const fs::path& path) {
    com::raiseFileError(std::error_code(error, std::generic_category()), kTraceFilesSource, path.string());
}

// Closes the descriptor when it goes.
struct TraceDescriptor {
    int fd;
    ~TraceDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The folder that holds the user's state: XDG_STATE_HOME when it is an absolute path, else
// HOME's ".local/state".
std::optional<fs::path> stateFolder() {
    if (auto state = getEnv("XDG_STATE_HOME"); state && !state->empty() && fs::path(*state).is_absolute())
        return fs::path(*state);
    if (auto home = getEnv("HOME"); home && !home->empty())
        return fs::path(*home) / ".local" / "state";
    return std::nullopt;
}

} // namespace

fs::path TraceFiles::folder() {
    const std::optional<fs::path> state = stateFolder();
    if (!state)
        refuse("No folder for trace files: neither XDG_STATE_HOME nor HOME is set");
    const fs::path folder = *state / kFolderName;
    std::error_code ec;
    fs::create_directories(*state, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        failTraceFile(errno, folder);
    // Looked at through the opened folder itself, which is no link.
    const TraceDescriptor opened{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
    if (opened.fd < 0)
        refuse("The trace folder is no folder of the user's own: " + folder.string());
    struct stat status {};
    if (::fstat(opened.fd, &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        refuse("The trace folder is no folder of the user's own: " + folder.string());
    return folder;
}

fs::path TraceFiles::file(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
        hasDrive(name))
        refuse("A trace file is named by a file name only: " + std::string(name));
    return folder() / std::string(name);
}

void TraceFiles::append(const fs::path& file, std::string_view text) {
    const std::string masked = SecretTexts::mask(text);
    // Not waiting for a pipe's reader: a pipe in the file's place is refused below.
    const TraceDescriptor opened{
        ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600)};
    if (opened.fd < 0)
        failTraceFile(errno, file); // a link answers "Too many levels of symbolic links"
    struct stat status {};
    if (::fstat(opened.fd, &status) != 0)
        failTraceFile(errno, file);
    if (!S_ISREG(status.st_mode))
        failTraceFile(ENOTSUP, file);
    for (std::size_t done = 0; done < masked.size();) {
        const ssize_t put = ::write(opened.fd, masked.data() + done, masked.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            failTraceFile(put < 0 ? errno : EIO, file);
        done += static_cast<std::size_t>(put);
    }
}

} // namespace os
