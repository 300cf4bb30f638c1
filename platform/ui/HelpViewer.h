#pragma once
// The HTML help viewer as the pages call it: a help window opens when the help file exists, and
// one command closes every help window of the process. No window is drawn; each call is recorded
// for the tests to read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class HelpViewer {
public:
    static constexpr int32_t kDisplayTopic = 0;
    static constexpr int32_t kHelpContext = 15;
    static constexpr int32_t kCloseAll = 18;

    struct Call {
        int32_t owner;
        std::string file;
        int32_t command;
        int32_t data;
        int32_t result;
        friend bool operator==(const Call&, const Call&) = default;
    };

    // Displaying a topic or a context opens a window with a new handle when the file (a path as
    // the system writes it) exists, else answers 0; closing all answers 0, as does any other command.
    static int32_t Command(int32_t owner, std::string_view file, int32_t command, int32_t data);

    static const std::vector<Call>& calls();
    static size_t openWindowCount();
    // Forgets the calls and the open windows.
    static void reset();
};

} // namespace ui
