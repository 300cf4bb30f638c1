#include "os/ReplacedFiles.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace os {

namespace {

struct Record {
    // What the run watches: folders and files, absolute and normal.
    std::set<fs::path> watched;
    std::vector<fs::path> files;
    std::set<fs::path> known;
};

Record& record() {
    static Record kept;
    return kept;
}

fs::path absoluteName(const fs::path& path) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(path, ignored).lexically_normal();
    // A folder named with a trailing separator ends in an empty part.
    if (!absolute.has_filename() && absolute.has_parent_path() && absolute != absolute.root_path())
        absolute = absolute.parent_path();
    return absolute;
}

bool lies(const fs::path& file, const fs::path& folder) {
    const auto [left, right] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    // A folder named with a trailing separator ends in an empty part.
    return (left == folder.end() || (left->empty() && std::next(left) == folder.end())) && right != file.end();
}

// Whether the file is one the run watches, or lies in a folder it watches: the file itself or
// one of the folders on its way is named in the record.
bool watched(const fs::path& file) {
    const auto& names = record().watched;
    if (names.empty())
        return false;
    for (fs::path at = file;; at = at.parent_path()) {
        if (names.contains(at))
            return true;
        if (!at.has_relative_path())
            return false;
    }
}

} // namespace

void ReplacedFiles::watch(const fs::path& path) { record().watched.insert(absoluteName(path)); }

void ReplacedFiles::note(const fs::path& path) {
    auto& kept = record();
    if (kept.watched.empty())
        return;
    fs::path absolute = absoluteName(path);
    if (!watched(absolute) || !kept.known.insert(absolute).second)
        return;
    kept.files.push_back(std::move(absolute));
}

std::vector<fs::path> ReplacedFiles::inside(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::path& file : record().files)
        if (lies(file, folder))
            found.push_back(file);
    return found;
}

std::vector<fs::path> ReplacedFiles::all() { return record().files; }

void ReplacedFiles::clear() { record() = Record{}; }

} // namespace os
