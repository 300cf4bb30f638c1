#pragma once

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

// The project folder of a run. By default one of this run only: "pandev-frame-" and six random
// characters in the temporary folder (TMPDIR, else /tmp) or in the folder given, made new and
// empty for this user alone (mode 0700), and removed when the run ends. Another user can neither
// guess its name before it is made nor read what the run keeps there. A folder that cannot be
// made raises, naming the folder it was to be made in and the cause.
//
// A folder the user names (kept) is the project of several runs: it is made when missing (mode
// 0700; its parent must exist), taken as it is otherwise, and kept when the run ends, so a later
// run opens what an earlier one stored there. A name that is no folder and cannot be made raises,
// naming it and the cause. It holds a mark of its own (".pandev-frame-kept"), so that no run takes
// it for the leftover of a killed one, even when its name is of that form. The folder may be one
// others write: the mark and the turnstile (below) are opened as names others may place are
// (os/OpenedFile.h), and a mark that is no file is left as it is, said on the words.
//
// A run killed at once (SIGKILL) cannot remove its folder: the next run does. The run holds an
// exclusive lock (flock) on its folder as long as it lives, which the system lets go with the
// process however it ends; so before it makes its own, a run removes the project folders in the
// same folder that are the user's own and whose lock no one holds. A link, another user's folder
// or a name of another form is left alone, and nothing is removed through a link.
//
// Runs of one named folder share its lock; another program may hold it alone (a run clearing
// leftovers for a moment, or any program that locks the folder). The run waits for it with a
// bound: after kLockWordMs it says on the stream given what it waits for, after kLockWaitMs it
// gives up, raising. The wait runs the thread's message loop, so a signal the program watches for
// ends it, and the run, at once. While it waits the run holds the exclusive lock of the folder's
// turnstile (kTurnstile, a file of the folder made for this user alone, mode 0600, never opened
// through a link); a taker of the folder's lock alone takes the turnstile first and lets it go
// once it holds the lock, so that one who lets go and takes the lock again at once finds the
// waiting run in its way and lets it in first, as a run clearing leftovers does.
class ProjectFolder {
public:
    // How long a run waits for the lock of a named folder that another program holds, and after
    // how long it says so.
    static constexpr int64_t kLockWaitMs = 30000;
    static constexpr int64_t kLockWordMs = 3000;

    ProjectFolder();
    explicit ProjectFolder(const std::filesystem::path& parent);
    // The folder named, kept beyond the run; a wait for its lock is said on words.
    static ProjectFolder kept(const std::filesystem::path& folder, std::ostream& words = std::cerr);
    // The named folder when a name is given, else one of this run only.
    static ProjectFolder forRun(const std::string& named, std::ostream& words = std::cerr);
    ~ProjectFolder();
    ProjectFolder(const ProjectFolder&) = delete;
    ProjectFolder& operator=(const ProjectFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    bool isKept() const { return m_kept; }

    // Removes the project folders of the user's runs that no longer run; answers how many.
    static int clearLeftovers(const std::filesystem::path& parent);

    // Removes the folder of the run while it is alive, unless it is kept: for an end of the run
    // that skips the destructors (a signal).
    static void removeLive();

    // The files the run saved whole in the named folders it took, alive or not, and the files
    // named on its command line it wrote: the user's work that stays. A folder of the run's own
    // goes with it, and what was saved there with it.
    static std::vector<std::filesystem::path> savedByThisRun();

    // The word a step's path uses for the run's project folder, whose name is known only once
    // the run made it.
    static constexpr std::string_view kWord = "@project@";

    // The turnstile of a named folder's lock, in the folder.
    static constexpr std::string_view kTurnstile = ".pandev-frame-turnstile";
    // The text with every kWord replaced by the live folder's path; unchanged when no folder lives.
    static std::string expand(std::string_view text);

private:
    struct Kept {};
    ProjectFolder(Kept, const std::filesystem::path& folder, std::ostream& words);
    void becomeLive();

    std::filesystem::path m_path;
    int m_lock = -1; // the folder, opened and locked while the run lives
    bool m_kept = false;
};

} // namespace frame
