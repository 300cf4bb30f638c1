#include "frame/program/ProjectFolder.h"

#include <unistd.h>

#include <string>
#include <system_error>

namespace frame {

ProjectFolder::ProjectFolder()
    : m_path(std::filesystem::temp_directory_path() / ("pandev-frame-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(m_path);
    std::filesystem::create_directories(m_path);
}

ProjectFolder::~ProjectFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace frame
