#pragma once
// The message boxes of a program without a window: each box is printed to stderr as its title,
// ": " and its prompt, one line, and answered with its first button, as pressing Enter would.

#include "ui/MessageBox.h"

#include <ostream>

namespace ui {

class ConsoleMessageBox : public MessageBoxSink {
public:
    // The stream is the caller's and outlives the sink; stderr when none is given.
    explicit ConsoleMessageBox(std::ostream* out = nullptr);

    long OnMessageBox(std::string_view prompt, long buttons, std::string_view title) override;

private:
    std::ostream* m_out;
};

} // namespace ui
