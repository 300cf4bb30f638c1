#include "ui/ControlTreeText.h"

#include "ui/UserControl.h"

#include <charconv>

namespace ui {

namespace {

std::string twips(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Containers between the control and its page.
int depthIn(const Control& control, const UserControl& page) {
    int depth = 0;
    for (auto c = control.container(); c && c.get() != &page; c = c->container())
        ++depth;
    return depth;
}

void writeGeometry(std::string& out, const Control& control) {
    out += " @" + twips(control.left()) + "," + twips(control.top()) + " " + twips(control.width()) + "x" +
           twips(control.height());
}

void writeControls(std::string& out, const UserControl& page, int level, TreeTextOptions options) {
    for (const auto control : page.Controls()) {
        const int depth = level + depthIn(*control, page);
        out.append(static_cast<size_t>(2 * depth), ' ');
        control->writeTreeLine(out);
        if (options.geometry)
            writeGeometry(out, *control);
        out += '\n';
        control->writeTreeRows(out, std::string(static_cast<size_t>(2 * (depth + 1)), ' '));
        if (const auto* inner = dynamic_cast<const UserControl*>(control.get()))
            writeControls(out, *inner, depth + 1, options);
    }
}

} // namespace

std::string ControlTreeText(const UserControl& page, TreeTextOptions options) {
    std::string out = page.typeName() + " " + twips(page.width()) + "x" + twips(page.height()) + "\n";
    writeControls(out, page, 1, options);
    return out;
}

} // namespace ui
