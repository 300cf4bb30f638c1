#include "os/Paths.h"

#include "com/Strings.h"
#include "os/Environment.h"

#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace os {

namespace {

bool hasDriveLetter(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// The entries of a folder by folded name, each the lowest in byte order of the names that fold
// alike, so the choice never depends on directory order.
using FoldedEntries = std::unordered_map<std::string, std::string>;

FoldedEntries listFolder(const fs::path& folder) {
    FoldedEntries entries;
    std::error_code ec;
    // A folder that cannot be read (or stops being readable) holds nothing more to match.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        auto [held, added] = entries.try_emplace(com::foldCase(candidate), candidate);
        if (!added && candidate < held->second)
            held->second = std::move(candidate);
    }
    return entries;
}

// Listings of folders that have not changed for a while, by folder. Every DTM instance looks up
// the same files of the same few folders; a folder's time changes with every entry added,
// removed or renamed. A folder changed within the last seconds is listed afresh each time: its
// time may not show a change made in the same clock tick.
struct FolderListings {
    static constexpr size_t kMaxFolders = 256;
    static constexpr auto kSettled = std::chrono::seconds(2);
    std::mutex mutex;
    std::unordered_map<std::string, std::pair<fs::file_time_type, std::shared_ptr<const FoldedEntries>>> byFolder;
};

FolderListings& folderListings() {
    static FolderListings listings;
    return listings;
}

std::shared_ptr<const FoldedEntries> entriesOf(const fs::path& folder) {
    std::error_code ec;
    const auto changed = fs::last_write_time(folder, ec);
    if (ec)
        return std::make_shared<const FoldedEntries>();
    const bool settled = fs::file_time_type::clock::now() - changed > FolderListings::kSettled;
    auto& listings = folderListings();
    const std::string key = folder.string();
    if (settled) {
        std::lock_guard lock(listings.mutex);
        if (const auto found = listings.byFolder.find(key); found != listings.byFolder.end() && found->second.first == changed)
            return found->second.second;
    }
    auto entries = std::make_shared<const FoldedEntries>(listFolder(folder));
    if (settled) {
        std::lock_guard lock(listings.mutex);
        if (listings.byFolder.size() >= FolderListings::kMaxFolders)
            listings.byFolder.clear();
        listings.byFolder.insert_or_assign(key, std::make_pair(changed, entries));
    }
    return entries;
}

// The name of an entry of folder that matches name without regard to case.
std::optional<std::string> findNoCase(const fs::path& folder, const std::string& name) {
    const auto entries = entriesOf(folder.empty() ? fs::path(".") : folder);
    const auto found = entries->find(com::foldCase(name));
    return found == entries->end() ? std::nullopt : std::optional<std::string>(found->second);
}

} // namespace

bool hasDrive(std::string_view text) {
    return (!text.empty() && (text[0] == '/' || text[0] == '\\')) || hasDriveLetter(text);
}

namespace {

// Folds "." and ".." into the names kept so far; false for a name that still has to be looked
// up. A relative path may climb above its start; an absolute one stays at the root.
bool folded(std::vector<std::string_view>& kept, std::string_view component, bool absolute) {
    if (component == "..") {
        if (!kept.empty() && kept.back() != "..")
            kept.pop_back();
        else if (!absolute)
            kept.push_back("..");
        return true;
    }
    return component == ".";
}

// Whether anything (a link too) is there: a plain look, with no path object to split.
bool existsAsIs(const std::string& text) {
    struct stat status {};
    return ::lstat(text.c_str(), &status) == 0;
}

std::string joined(const std::vector<std::string_view>& kept, bool absolute) {
    std::size_t size = absolute ? 1 : 0;
    for (const std::string_view name : kept)
        size += name.size() + 1;
    std::string text;
    text.reserve(size);
    if (absolute)
        text.push_back('/');
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (i > 0)
            text.push_back('/');
        text.append(kept[i]);
    }
    return text;
}

} // namespace

fs::path nativePath(std::string_view text) {
    std::string_view rest = text;
    bool absolute = false;
    if (hasDriveLetter(rest)) {
        rest.remove_prefix(2);
        absolute = true;
    }
    if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\'))
        absolute = true;

    std::vector<std::string_view> components;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = start;
        while (end < rest.size() && rest[end] != '/' && rest[end] != '\\')
            ++end;
        if (end > start)
            components.push_back(rest.substr(start, end - start));
        start = end + 1;
    }

    // The path is put together as text and made a path once: appending to a path one name at
    // a time splits it again on every step.
    // The path as written, when it exists so, is the answer: every folder on its way exists then
    // too, and one look costs less than a look per folder.
    std::vector<std::string_view> written;
    for (const std::string_view component : components) {
        if (!folded(written, component, absolute))
            written.push_back(component);
    }
    if (!written.empty()) {
        std::string asWritten = joined(written, absolute);
        if (existsAsIs(asWritten))
            return fs::path(std::move(asWritten));
        // A file not there yet, or named in another case, in a folder that is there as written:
        // only the last name is looked for, in that folder.
        const std::string_view last = written.back();
        written.pop_back();
        std::string folder = joined(written, absolute);
        if (last != ".." && (folder.empty() || existsAsIs(folder))) {
            const auto match = findNoCase(fs::path(folder), std::string(last));
            std::string found = std::move(folder);
            if (!found.empty() && found.back() != '/')
                found.push_back('/');
            found.append(match ? std::string_view(*match) : last);
            return fs::path(std::move(found));
        }
    }

    std::vector<std::string_view> result;
    std::vector<std::string> matches; // names found without regard to case; stable for the views
    matches.reserve(components.size());
    // Below a name found neither as written nor in another case nothing is there to look at,
    // until a ".." climbs above it again.
    std::size_t missingDepth = std::string_view::npos;
    for (const std::string_view component : components) {
        if (folded(result, component, absolute)) {
            if (result.size() < missingDepth)
                missingDepth = std::string_view::npos;
            continue;
        }
        result.push_back(component);
        if (result.size() > missingDepth || existsAsIs(joined(result, absolute)))
            continue;
        result.pop_back();
        if (auto match = findNoCase(fs::path(joined(result, absolute)), std::string(component))) {
            matches.push_back(std::move(*match));
            result.push_back(matches.back());
        } else {
            result.push_back(component);
            missingDepth = result.size();
        }
    }
    std::string found = joined(result, absolute);
    if (found.empty())
        return fs::path(".");
    return fs::path(std::move(found));
}

namespace {

std::string withoutTrailingSeparators(std::string folder) {
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// The executable stays where it was started from: read once per process.
const std::string& executableFolder() {
    static const std::string folder = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return withoutTrailingSeparators(ec ? fs::current_path(ec).string() : exe.parent_path().string());
    }();
    return folder;
}

} // namespace

std::string programFolder() {
    if (auto configured = getEnv("PANDEV_PROGRAM_FOLDER"); configured && !configured->empty())
        return withoutTrailingSeparators(std::move(*configured));
    return executableFolder();
}

} // namespace os
