#pragma once

#include <filesystem>

namespace frame {

// A project folder of this run only (pandev-frame-<process id> in the temporary folder), made
// empty when created and removed when the run ends.
class ProjectFolder {
public:
    ProjectFolder();
    ~ProjectFolder();
    ProjectFolder(const ProjectFolder&) = delete;
    ProjectFolder& operator=(const ProjectFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace frame
