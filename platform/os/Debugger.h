#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace os {

// The debugger-output channel: every line reaches the active captures (tests) and, when the
// environment variable PANDEV_DEBUG_OUTPUT is set, stderr.
class Debugger {
public:
    static void output(std::string_view line);
    // Writes the line unless this process already wrote the same line through outputOnce: for
    // a condition that lasts (a broken file) and would otherwise be reported at every use.
    static void outputOnce(std::string_view line);
    // Forgets the lines outputOnce wrote, so each is written again once: for the test
    // environment, which starts every test as a new process would.
    static void forgetLinesWrittenOnce();
    // Whether a line written now reaches anyone (a capture, or stderr): a writer may skip
    // building lines nobody takes.
    static bool listening();

    // Collects every line written while it lives; captures may nest, each sees every line.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const std::vector<std::string>& lines() const { return lines_; }
        bool contains(std::string_view line) const;
        void clear() { lines_.clear(); }

    private:
        friend class Debugger;
        std::vector<std::string> lines_;
    };
};

} // namespace os
