#pragma once
// `pandev-frame page`: one page of the hosted DTM shown as text. The session is set up and the
// device's data set uploaded quietly; the page opens, the steps run in their order, and after the
// opening and each step the loop runs until no online request is open (at most 10 s), or, when
// only work that repeats without end is left (an observation), one more of its cycles. Then the
// page's tree and the frame's notices are printed, the page is closed and the DTM released.

#include "frame/program/PageStep.h"

#include <optional>
#include <string>
#include <vector>

namespace ui {
class UserControl;
}

namespace frame {

class HostSession;

struct PageJob {
    long functionId = 0;
    std::vector<PageStep> steps;
    // Width and height in twips the page is given after it opened.
    std::optional<std::pair<float, float>> size;
    // Print each control's place and size too.
    bool geometry = false;
    // Once the page is open, the device's PV rises by this before each command 3 answer.
    float ramp = 0;
    // After the page closed: the data set, and what changed in it since before the page opened.
    bool dataSet = false;
};

class PageView {
public:
    // NoFunction: the DTM has no page for the function (said on stderr).
    enum class Outcome { Shown, Failed, UnknownControl, NoFunction };

    // How long the loop runs after each step at most, waiting for the online requests to end.
    static constexpr int64_t kSettleMs = 10000;

    PageView(HostSession& session, const PageJob& job);
    Outcome run();

private:
    void print(const std::string& heading);
    // The data set's lines now, then each line that differs from before ("NAME: before -> now"),
    // or "none".
    void printDataSet(const std::string& before);
    // The --cycles step: the page printed after each of the next answers to its cyclic command.
    bool watchCycles(const ui::UserControl& page, const std::string& count, std::string& error);

    HostSession& m_session;
    const PageJob& m_job;
};

} // namespace frame
