#pragma once
// `pandev-frame screen`: one application of a screen description built on the screen control in
// run mode as the designed-screen page builds it (or in edit mode, as the designer hosts it) (no messages, no button commands), driven by the
// steps and printed: the control tree, the content size and the events the screen raised.

#include "frame/program/PageStep.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ScreenPlayer {
class ControlWrapper;
class Visualization;
} // namespace ScreenPlayer

namespace frame {

struct ScreenJob {
    std::string file;
    // The application's name; the first application when empty.
    std::string application;
    std::vector<PageStep> steps;
    std::optional<std::pair<float, float>> size;
    // Variables whose box gets a list ("VARIABLE=a,b,c") or a calendar when they are prepared.
    std::vector<std::string> lists;
    std::vector<std::string> calendars;
    bool geometry = false;
    // Edit mode, as the screen designer hosts the screen.
    bool edit = false;
};

class ScreenViewer {
public:
    enum class Outcome { Shown, Failed, UnknownControl };

    static constexpr float kDefaultWidth = 9000;
    static constexpr float kDefaultHeight = 6000;
    // How long a resize step waits for the screen's watch to report the new size.
    static constexpr int64_t kResizeWatchMs = 2100;

    ScreenViewer(const ScreenJob& job, std::ostream& out, std::ostream& err);
    Outcome run();

private:
    // The steps only a screen in edit mode takes (refused in run mode); false for another kind.
    bool runEditStep(ScreenPlayer::Visualization& screen, const PageStep& step, std::vector<std::string>& events);
    // A list or a calendar for the variable when the job asks for one.
    void prepare(ScreenPlayer::ControlWrapper& wrapper, const std::string& variable);

    const ScreenJob& m_job;
    std::ostream& m_out;
    std::ostream& m_err;
};

} // namespace frame
