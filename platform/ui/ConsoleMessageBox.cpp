/*
 * Prints a message box as one line on a stream and answers at once with its first button, so the
 * caller never waits.
 */
#include "ui/ConsoleMessageBox.h"

#include <iostream>

namespace ui {

ConsoleMessageBox::ConsoleMessageBox(std::ostream* out) : m_out(out ? out : &std::cerr) {}

long ConsoleMessageBox::OnMessageBox(std::string_view prompt, long buttons, std::string_view title) {
    *m_out << title << ": " << prompt << std::endl;
    return MessageBox::firstButton(buttons);
}

} // namespace ui
