#include "os/Paths.h"

#include "com/Strings.h"
#include "os/Environment.h"

#include <cctype>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace os {

namespace {

bool hasDriveLetter(std::string_view text) {
    return text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0]));
}

// The name of an entry of folder that matches name without regard to case; the lowest in
// byte order when several do, so the choice never depends on directory order.
std::optional<std::string> findNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    std::optional<std::string> found;
    // A folder that cannot be read (or stops being readable) holds nothing more to match.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string candidate = it->path().filename().string();
        if (com::equalsNoCase(candidate, name) && (!found || candidate < *found))
            found = std::move(candidate);
    }
    return found;
}

} // namespace

bool hasDrive(std::string_view text) {
    return (!text.empty() && (text[0] == '/' || text[0] == '\\')) || hasDriveLetter(text);
}

fs::path nativePath(std::string_view text) {
    std::string_view rest = text;
    bool absolute = false;
    if (hasDriveLetter(rest)) {
        rest.remove_prefix(2);
        absolute = true;
    }
    if (!rest.empty() && (rest[0] == '/' || rest[0] == '\\'))
        absolute = true;

    std::vector<std::string> components;
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = rest.size();
        if (end > start)
            components.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }

    std::error_code ec;
    // The path as written, when it exists so, is the answer: every folder on its way exists then
    // too, and one look costs less than a look per folder.
    fs::path written = absolute ? fs::path("/") : fs::path();
    for (const std::string& component : components) {
        if (component == ".")
            continue;
        if (component == "..") {
            if (written.has_relative_path() && written.filename() != "..")
                written = written.parent_path();
            else if (!absolute)
                written /= "..";
            continue;
        }
        written /= component;
    }
    if (written.has_relative_path() && fs::exists(fs::symlink_status(written, ec)))
        return written;

    fs::path result = absolute ? fs::path("/") : fs::path();
    for (const std::string& component : components) {
        if (component == ".")
            continue;
        if (component == "..") {
            if (result.has_relative_path() && result.filename() != "..")
                result = result.parent_path();
            else if (!absolute)
                result /= ".."; // a relative path may climb above its start
            continue;
        }
        fs::path candidate = result / component;
        if (!fs::exists(fs::symlink_status(candidate, ec))) {
            if (auto match = findNoCase(result, component))
                candidate = result / *match;
        }
        result = std::move(candidate);
    }
    if (result.empty())
        result = ".";
    return result;
}

std::string programFolder() {
    std::string folder;
    if (auto configured = getEnv("PANDEV_PROGRAM_FOLDER"); configured && !configured->empty()) {
        folder = *configured;
    } else {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        folder = ec ? fs::current_path(ec).string() : exe.parent_path().string();
    }
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

} // namespace os
