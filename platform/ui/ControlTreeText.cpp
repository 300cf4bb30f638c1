/*
 * Renders a page as indented text, one line per control below its container. writeControls builds
 * a ContainerTree for one page and starts at the controls listed under nullptr; writeControl
 * writes a control, then recurses into what it holds. An embedded user control goes back through
 * writeControls, since its controls are in its own collection and not in the outer tree.
 */
#include "ui/ControlTreeText.h"

#include "ui/TabDialog.h"
#include "ui/UserControl.h"

#include <charconv>
#include <unordered_map>
#include <vector>

namespace ui {

namespace {

// The shortest text that reads back as the same float, whatever the locale: 1200 gives 1200 and
// 0.5 gives 0.5, but 100000 gives 1e+05, which is shorter than its plain digits.
std::string twips(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void writeGeometry(std::string& out, const Control& control) {
    out += " @" + twips(control.left()) + "," + twips(control.top()) + " " + twips(control.width()) + "x" +
           twips(control.height());
}

// The page's controls by their container, each list in Controls order; the page's own (and any
// whose container is not on the page) under nullptr.
class ContainerTree {
public:
    explicit ContainerTree(const UserControl& page) {
        // The controls are gathered first because a container may come later in Controls than what
        // it holds, once setContainer has moved a control.
        std::unordered_map<const Control*, bool> onPage;
        for (const auto& control : page.Controls())
            onPage.emplace(control.get(), true);
        for (const auto& control : page.Controls()) {
            const auto container = control->container();
            const Control* key = container && onPage.contains(container.get()) ? container.get() : nullptr;
            m_children[key].push_back(control.get());
        }
    }
    const std::vector<const Control*>& childrenOf(const Control* container) const {
        static const std::vector<const Control*> kNone;
        const auto it = m_children.find(container);
        return it == m_children.end() ? kNone : it->second;
    }

private:
    // These are raw pointers, so the tree is valid only while the page keeps its controls.
    std::unordered_map<const Control*, std::vector<const Control*>> m_children;
};

void writeControls(std::string& out, const UserControl& page, int depth, TreeTextOptions options);

void writeControl(std::string& out, const Control& control, const ContainerTree& tree, int depth,
                  TreeTextOptions options) {
    out.append(static_cast<size_t>(2 * depth), ' ');
    control.writeTreeLine(out);
    if (options.geometry)
        writeGeometry(out, control);
    out += '\n';
    control.writeTreeRows(out, std::string(static_cast<size_t>(2 * (depth + 1)), ' '));
    if (const auto* inner = dynamic_cast<const UserControl*>(&control))
        writeControls(out, *inner, depth + 1, options);
    const auto& children = tree.childrenOf(&control);
    const auto* tabs = dynamic_cast<const TabDialog*>(&control);
    if (!tabs) {
        for (const Control* child : children)
            writeControl(out, *child, tree, depth + 1, options);
        return;
    }
    // A tab dialog's controls under the caption of the tab that holds each, the shown tab marked.
    for (int16_t tab = 0; tab < tabs->tabs(); ++tab) {
        // With the dialog at depth 1 the tab line gets 4 blanks, and the controls under it, at
        // depth 3, get 6.
        out.append(static_cast<size_t>(2 * (depth + 1)), ' ');
        out += "Tab " + std::to_string(tab) + " \"" + tabs->tabCaption(tab) + "\"";
        if (tab == tabs->tab())
            out += " shown";
        out += '\n';
        for (const Control* child : children)
            if (tabs->tabOf(*child) == tab)
                writeControl(out, *child, tree, depth + 2, options);
    }
}

void writeControls(std::string& out, const UserControl& page, int depth, TreeTextOptions options) {
    const ContainerTree tree(page);
    for (const Control* control : tree.childrenOf(nullptr))
        writeControl(out, *control, tree, depth, options);
}

} // namespace

std::string ControlTreeText(const UserControl& page, TreeTextOptions options) {
    // The page's size is written whatever the options say; geometry only governs the control
    // lines.
    std::string out = page.typeName() + " " + twips(page.width()) + "x" + twips(page.height()) + "\n";
    writeControls(out, page, 1, options);
    return out;
}

} // namespace ui
