#include "frame/program/ProjectFolder.h"

#include "com/Error.h"
#include "os/Environment.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <sys/stat.h>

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
    becomeLive();
}

ProjectFolder::ProjectFolder(Kept, const std::filesystem::path& folder) : m_kept(true) {
    if (folder.empty())
        com::raise(com::err::PathFileAccessError, "pandev-frame", "the project folder has no name");
    // Absolute, so that the paths the run prints and a step's @project@ name it wherever the run
    // was started.
    std::error_code absolute;
    m_path = std::filesystem::absolute(folder, absolute).lexically_normal();
    const auto refuse = [this](int cause) {
        com::raise(com::err::PathFileAccessError, "pandev-frame",
                   "cannot make the project folder " + m_path.string() + ": " + std::strerror(cause));
    };
    if (absolute) {
        m_path = folder;
        refuse(absolute.value());
    }
    if (::mkdir(m_path.c_str(), 0700) == 0) {
        // The stored data sets are the user's alone, whatever the umask let through.
        if (::chmod(m_path.c_str(), 0700) != 0)
            refuse(errno);
    } else if (const int cause = errno; cause != EEXIST) {
        refuse(cause);
    } else if (std::error_code error; !std::filesystem::is_directory(m_path, error)) {
        refuse(ENOTDIR);
    }
    becomeLive();
}

ProjectFolder ProjectFolder::kept(const std::filesystem::path& folder) { return ProjectFolder(Kept{}, folder); }

ProjectFolder ProjectFolder::forRun(const std::string& named) {
    if (named.empty())
        return ProjectFolder();
    return kept(named);
}

void ProjectFolder::becomeLive() { g_live = this; }

ProjectFolder::~ProjectFolder() {
    if (g_live == this)
        g_live = nullptr;
    if (m_kept)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void ProjectFolder::removeLive() {
    if (!g_live || g_live->m_kept)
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
