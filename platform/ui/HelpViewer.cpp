/*
 * Answers help commands without drawing anything, over one process-wide state. Command lets run
 * settle the result and the window count, then logs the call with that result, so calls answered
 * with 0 are recorded too.
 */
#include "ui/HelpViewer.h"

#include "ui/detail/WindowHandles.h"

#include "os/Files.h"
#include "os/Paths.h"

namespace ui {

namespace {

struct State {
    std::vector<HelpViewer::Call> calls;
    size_t openWindows = 0;
};

State& state() {
    static State instance;
    return instance;
}

int32_t run(std::string_view file, int32_t command) {
    if (command == HelpViewer::kCloseAll) {
        state().openWindows = 0;
        return 0;
    }
    const bool opens = command == HelpViewer::kDisplayTopic || command == HelpViewer::kHelpContext;
    if (!opens || !os::fileExists(os::nativePath(file)))
        return 0;
    // Each successful display counts as a new window, so showing the same file twice gives two.
    ++state().openWindows;
    return detail::newWindowHandle();
}

} // namespace

int32_t HelpViewer::Command(int32_t owner, std::string_view file, int32_t command, int32_t data) {
    const auto result = run(file, command);
    // The file name is copied, as the view may not outlive the call.
    state().calls.push_back(Call{owner, std::string(file), command, data, result});
    return result;
}

const std::vector<HelpViewer::Call>& HelpViewer::calls() { return state().calls; }

size_t HelpViewer::openWindowCount() { return state().openWindows; }

void HelpViewer::reset() { state() = State{}; }

} // namespace ui
