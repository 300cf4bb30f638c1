#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

// The debugger-output channel: every line reaches the active captures (tests) and, when the
// environment variable PANDEV_DEBUG_OUTPUT is set, stderr.
class Debugger {
public:
    static void output(std::string_view line);
    // The pieces, one after another, as one line: a writer that composes a line from parts need
    // not join them first.
    static void output(std::initializer_list<std::string_view> pieces);
    static void output(std::span<const std::string_view> pieces);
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
    // The lines are kept one after another in large blocks, not one string each: the test
    // environment captures every test's lines, a long test writes millions of them, and most
    // are never read.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        // Every line so far, as strings: each ask adds those that came since the last.
        const std::vector<std::string>& lines() const;
        bool contains(std::string_view line) const;
        void clear();

    private:
        friend class Debugger;
        void append(std::span<const std::string_view> pieces);

        // Blocks never move once made, so the views into them stay valid.
        std::vector<std::unique_ptr<char[]>> m_blocks;
        std::size_t m_blockSize = 0;
        std::size_t m_blockUsed = 0;
        std::vector<std::string_view> m_views;
        mutable std::vector<std::string> m_lines;
    };
};

} // namespace os
