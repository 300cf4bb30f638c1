#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace frame {

// A project folder of this run only: "pandev-frame-" and six random characters in the temporary
// folder (TMPDIR, else /tmp) or in the folder given, made new and empty for this user alone
// (mode 0700), and removed when the run ends. Another user can neither guess its name before
// it is made nor read what the run keeps there. A folder that cannot be made raises, naming the
// folder it was to be made in and the cause.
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

    // The word a step's path uses for the run's project folder, whose name is known only once
    // the run made it.
    static constexpr std::string_view kWord = "@project@";
    // The text with every kWord replaced by the live folder's path; unchanged when no folder lives.
    static std::string expand(std::string_view text);

private:
    std::filesystem::path m_path;
};

} // namespace frame
