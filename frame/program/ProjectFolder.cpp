#include "frame/program/ProjectFolder.h"

#include "com/Error.h"
#include "os/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace frame {

namespace {

// The folder alive now; a run has one at a time.
ProjectFolder* g_live = nullptr;

std::filesystem::path temporaryFolder() {
    const auto named = os::getEnv("TMPDIR");
    return named && !named->empty() ? std::filesystem::path(*named) : std::filesystem::path("/tmp");
}

} // namespace

ProjectFolder::ProjectFolder() : ProjectFolder(temporaryFolder()) {}

ProjectFolder::ProjectFolder(const std::filesystem::path& parent) {
    // mkdtemp picks a name nobody has and makes the folder 0700, refusing any name that exists
    // (a link included).
    std::string pattern = (parent / "pandev-frame-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        const int cause = errno;
        com::raise(com::err::PathFileAccessError, "pandev-frame",
                   "cannot make the project folder in " + parent.string() + ": " + std::strerror(cause));
    }
    m_path = pattern;
    g_live = this;
}

ProjectFolder::~ProjectFolder() {
    if (g_live == this)
        g_live = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void ProjectFolder::removeLive() {
    if (!g_live)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(g_live->m_path, ignored);
}

std::string ProjectFolder::expand(std::string_view text) {
    std::string expanded(text);
    if (!g_live)
        return expanded;
    const std::string folder = g_live->m_path.string();
    for (size_t at = expanded.find(kWord); at != std::string::npos; at = expanded.find(kWord, at + folder.size()))
        expanded.replace(at, kWord.size(), folder);
    return expanded;
}

} // namespace frame
