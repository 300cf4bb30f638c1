#include "os/StaleTemporaries.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <unordered_map>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace os {

namespace {

constexpr std::string_view kSuffix = ".tmp";

// Writes left until the folder is listed again, by folder; a folder this process never wrote
// into is listed at its first write.
std::unordered_map<std::string, size_t>& staleTemporariesWritesLeft() {
    static std::unordered_map<std::string, size_t> table;
    return table;
}

bool allDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

std::optional<long> StaleTemporaries::writerOf(std::string_view fileName) {
    if (fileName.size() <= kSuffix.size() || fileName.front() != '.' || !fileName.ends_with(kSuffix))
        return std::nullopt;
    std::string_view rest = fileName.substr(0, fileName.size() - kSuffix.size());
    const size_t counterDot = rest.rfind('.');
    if (counterDot == std::string_view::npos || !allDigits(rest.substr(counterDot + 1)))
        return std::nullopt;
    rest = rest.substr(0, counterDot);
    const size_t pidDot = rest.rfind('.');
    // The file's own name stands between the leading dot and the process id.
    if (pidDot == std::string_view::npos || pidDot < 2)
        return std::nullopt;
    const std::string_view digits = rest.substr(pidDot + 1);
    long processId = 0;
    if (!allDigits(digits) || std::from_chars(digits.data(), digits.data() + digits.size(), processId).ec != std::errc())
        return std::nullopt;
    if (processId <= 0)
        return std::nullopt;
    return processId;
}

bool StaleTemporaries::running(long processId) {
    if (processId == static_cast<long>(::getpid()))
        return true;
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
}

size_t StaleTemporaries::clear(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator entries(folder, ec);
    if (ec)
        return 0;
    size_t count = 0;
    for (const auto& entry : entries) {
        ++count;
        const std::string name = entry.path().filename().string();
        const auto writer = writerOf(name);
        if (!writer || running(*writer))
            continue;
        // Only a plain file: a link or a folder of that name is nobody's temporary.
        struct stat status {};
        if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        ::unlink(entry.path().c_str());
    }
    return count;
}

size_t StaleTemporaries::foldersTracked() { return staleTemporariesWritesLeft().size(); }

void StaleTemporaries::clearBeforeWrite(const fs::path& folder) {
    auto& table = staleTemporariesWritesLeft();
    std::string key = folder.string();
    // Folders come and go (projects, a soak's sequences): the table forgets the gone ones before
    // it grows past its bound, and starts afresh when all are still there. A forgotten folder
    // costs one listing more at its next write.
    if (table.size() >= kFoldersTracked && !table.contains(key)) {
        std::erase_if(table, [](const auto& entry) {
            std::error_code ignored;
            return !fs::is_directory(entry.first, ignored);
        });
        if (table.size() >= kFoldersTracked)
            table.clear();
    }
    auto [left, first] = table.try_emplace(std::move(key), 0);
    if (!first && left->second > 0) {
        --left->second;
        return;
    }
    left->second = clear(folder);
}

} // namespace os
