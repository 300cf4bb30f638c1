#pragma once

#include <filesystem>

namespace frame {

// A project folder of this run only (pandev-frame-<process id> in the temporary folder, or in
// the folder given), made empty when created and removed when the run ends.
class ProjectFolder {
public:
    ProjectFolder();
    explicit ProjectFolder(const std::filesystem::path& parent);
    ~ProjectFolder();
    ProjectFolder(const ProjectFolder&) = delete;
    ProjectFolder& operator=(const ProjectFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    // Removes the folder of the run while it is alive: for an end of the run that skips the
    // destructors (a signal).
    static void removeLive();

private:
    std::filesystem::path m_path;
};

} // namespace frame
