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
    switch (command) {
    case HelpViewer::kDisplayTopic:
    case HelpViewer::kHelpContext: {
        if (!os::fileExists(os::nativePath(file)))
            return 0;
        const auto window = detail::newWindowHandle();
        ++state().openWindows;
        return window;
    }
    case HelpViewer::kCloseAll:
        state().openWindows = 0;
        return 0;
    default:
        return 0;
    }
}

} // namespace

int32_t HelpViewer::Command(int32_t owner, std::string_view file, int32_t command, int32_t data) {
    const auto result = run(file, command);
    state().calls.push_back(Call{owner, std::string(file), command, data, result});
    return result;
}

const std::vector<HelpViewer::Call>& HelpViewer::calls() { return state().calls; }

size_t HelpViewer::openWindowCount() { return state().openWindows; }

void HelpViewer::reset() { state() = State{}; }

} // namespace ui
