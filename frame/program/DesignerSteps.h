#pragma once
// The screen designer's steps on its page (function 121), which drive the page's explorer and
// layout managers as a user's drops and menu commands do: --app KEY=TITLE adds an application
// under the root, --add KIND:KEY[@X,Y][>CONTAINER] a designed control's node (Parameter, Sequence,
// Frame, Label, PictureBox, CyclicOption, Slider or TabStrip) under the container's node or the
// last application, --select KEY selects a node (its screen, control and property rows), and
// --remove KEY deletes a node with its subtree and controls. As a user: --menu KEY=ITEM right-clicks
// the node and picks the popup menu's item, --hold CODE=MS holds a key in the key catcher,
// --palette ITEM@X,Y[>KEY] drops a palette item on the screen (or on the control of a key),
// --function N>KEY drags the Functions row N onto a node, --drag KEY>KEY[+ctrl] drags a node onto
// another in the tree, and --click KEY, --resize KEY=WxH and --key CODE act on the screen's
// control and the key catcher. The property list's steps: --row N clicks a row, --type
// EDITOR=TEXT types into the shown editor and leaves it for the list, --browse PATH|cancel answers
// the path button's file dialog, --rename KEY=TEXT edits a node's label in the tree, --hscroll PX
// scrolls the list, --band LEFT,WIDTH drags the band between the columns, --adjust NAME=TEXT
// adjusts a value text to its parameter. Each step reports what it changed (nodes, controls, the
// flag) and what it showed (the selected node's rows, the editor over a row, a result).

#include "frame/program/PageStep.h"

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <utility>

namespace ScreenForge {
class Designer;
}
namespace ui {
class Control;
class UserControl;
} // namespace ui

namespace frame {

class DesignerSteps {
public:
    explicit DesignerSteps(const std::shared_ptr<ui::UserControl>& page);

    // A designer step on a designer page.
    bool handles(const PageStep& step) const;
    bool run(const PageStep& step, std::string& error);
    // Runs another step (a file bar's load or import, a pick) and, on a designer page, reports
    // what it made or changed as a designer step does.
    bool reportChanges(const std::function<bool()>& step);
    // What the steps showed since the last call.
    std::string takeReport();

private:
    // What a step may change, to report it.
    struct Snapshot {
        std::map<std::string, std::string> nodes;    // key: "TEXT" in PARENT at POSITION
        std::map<std::string, std::string> controls; // key: kind, place, size, container
        std::set<std::string> shown;                  // the keys of the controls in sight
        std::string selected;
        bool modified = false;
    };
    Snapshot snapshot() const;
    void report(const Snapshot& before, const Snapshot& after);
    bool runStep(const PageStep& step, std::string& error);
    // The y of the node's line in the tree, the node shown first; below 0 when it shows on none.
    float lineOf(const std::string& key) const;
    std::shared_ptr<ui::Control> screenControl(const std::string& key) const;
    bool palette(const std::string& argument, std::string& error);
    bool function(const std::string& argument, std::string& error);
    bool dragNode(const PageStep& step, std::string& error);
    bool screenStep(const PageStep& step, std::string& error);

    bool add(const std::string& argument, std::string& error);
    bool menu(const std::string& argument, std::string& error);
    bool hold(const std::string& argument, std::string& error);
    bool runListStep(const PageStep& step, std::string& error);
    bool typeInto(const PageStep& step, std::string& error);
    bool browse(const std::string& answer, std::string& error);
    bool rename(const std::string& argument, std::string& error);
    bool moveBand(const std::string& argument, std::string& error);
    bool adjust(const std::string& argument);
    // The header, the rows "n caption = value" and a command's Tag of the shown node.
    void reportRows();
    // Each editor shown over the list: name, place, size and text.
    void reportEditors();
    std::shared_ptr<ui::Control> editorNamed(const std::string& name) const;

    std::shared_ptr<ScreenForge::Designer> m_designer;
    std::string m_lastApp;
    std::string m_report;
};

} // namespace frame
