#include "os/EventLog.h"

#include "com/Conversions.h"
#include "com/Date.h"
#include "com/Error.h"
#include "os/Files.h"
#include "os/Registry.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

const char* nameOf(EventLog::Kind kind) {
    switch (kind) {
    case EventLog::Kind::Error: return "Error";
    case EventLog::Kind::Warning: return "Warning";
    case EventLog::Kind::Information: return "Information";
    }
    return "Error";
}

// The text's lines (split at CR LF, CR or LF) after the lead, each further one behind a TAB.
std::string entryOf(std::string lead, std::string_view text) {
    std::string entry = std::move(lead);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            entry += c;
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        entry += "\r\n\t";
    }
    return entry;
}

// The log tells what the registry's repairs say, so it is as private as the registry: its folder
// and the file are made for the user alone from the start, and a file made before that rule is
// made so through the opened file. What is no regular file is left to the append to refuse.
void makePrivate(const std::filesystem::path& path) {
    createFolderChain(path.parent_path(), std::filesystem::perms::owner_all);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
}

} // namespace

std::filesystem::path EventLog::file() {
    const auto folder = Registry::defaultFolder();
    return folder.empty() ? std::filesystem::path() : folder / "eventlog.txt";
}

void EventLog::write(Kind kind, std::string_view source, std::string_view text) {
    const std::string lead = com::formatDate(com::Date::now(), "yyyy-MM-dd HH:mm:ss") + "\t" + nameOf(kind) + "\t" +
                             std::string(source) + "\t";
    const auto path = file();
    // Without a registry folder (Registry::kNoFolder) the entry has nowhere to go.
    if (path.empty())
        return;
    com::resumeNext([&] {
        makePrivate(path);
        appendLine(path, entryOf(lead, text));
    });
}

} // namespace os
