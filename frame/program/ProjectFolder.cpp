#include "frame/program/ProjectFolder.h"

#include <unistd.h>

#include <string>
#include <system_error>

namespace frame {

namespace {

// The folder alive now; a run has one at a time.
ProjectFolder* g_live = nullptr;

} // namespace

ProjectFolder::ProjectFolder() : ProjectFolder(std::filesystem::temp_directory_path()) {}

ProjectFolder::ProjectFolder(const std::filesystem::path& parent)
    : m_path(parent / ("pandev-frame-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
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

} // namespace frame
