#include "os/ReplacedFiles.h"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace os {

namespace {

std::vector<fs::path>& noted() {
    static std::vector<fs::path> files;
    return files;
}

} // namespace

void ReplacedFiles::note(const fs::path& path) {
    std::error_code ignored;
    fs::path absolute = fs::absolute(path, ignored).lexically_normal();
    // A run replaces a handful of files, some of them many times.
    auto& files = noted();
    if (std::find(files.begin(), files.end(), absolute) == files.end())
        files.push_back(std::move(absolute));
}

std::vector<fs::path> ReplacedFiles::inside(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const fs::path& file : noted()) {
        const auto [left, right] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
        // A folder named with a trailing separator ends in an empty part.
        if ((left == folder.end() || (left->empty() && std::next(left) == folder.end())) && right != file.end())
            found.push_back(file);
    }
    return found;
}

void ReplacedFiles::clear() { noted().clear(); }

} // namespace os
