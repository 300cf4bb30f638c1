#pragma once

#include "os/MessageLoop.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace frame {

// SIGINT, SIGTERM and SIGHUP during a run of the program. The signal handler only notes the signal (all
// it may do safely); a timer on the thread's message loop, which every wait of the run pumps,
// looks for it every kPollMs and then ends the process at once with 128 + the signal's number,
// as a shell reports a program a signal ended, after the given step (removing the run's project
// folder). A bounded wait that may not pump the loop makes the same check between its tries
// (os::InterruptionCheck). A signal that comes while neither runs is seen by exitCode() at the end.
//
// One at a time; while it lives it replaces the signals' handlers.
class Interruption {
public:
    static constexpr int64_t kPollMs = 50;

    explicit Interruption(std::function<void()> beforeExit);
    ~Interruption();
    Interruption(const Interruption&) = delete;
    Interruption& operator=(const Interruption&) = delete;

    // The signal that came; 0 while none came.
    int signal() const;
    // 128 + the signal; 0 while none came.
    int exitCode() const;

    // What an interrupted run says as it ends: that it was interrupted, and which of the user's
    // files it saved before the end, or that it saved none.
    static std::string words(const std::vector<std::filesystem::path>& saved);
    // The program's end by a signal: its own project folder removed, and its words, on a line of
    // their own, of what it saved (ProjectFolder::savedByThisRun).
    static void endOfRun(std::ostream& said);
    // The words alone, for a run that saw the signal only as it ended.
    static std::string wordsOfRun();

private:
    void check();

    std::function<void()> m_beforeExit;
    os::PostId m_timer = 0;
};

} // namespace frame
