#pragma once
// The screen designer's steps on its page (function 121), which drive the page's explorer and
// layout managers as a user's drops and menu commands do: --app KEY=TITLE adds an application
// under the root, --add KIND:KEY[@X,Y][>CONTAINER] a designed control's node (Parameter, Sequence,
// Frame, Label, PictureBox, CyclicOption, Slider or TabStrip) under the container's node or the
// last application, --select KEY selects a node (its screen, control and property rows), and
// --remove KEY deletes a node with its subtree and controls. As a user: --menu KEY=ITEM right-clicks
// the node and picks the popup menu's item, --hold CODE=MS holds a key in the key catcher.

#include "frame/program/PageStep.h"

#include <memory>
#include <string>

namespace ScreenForge {
class Designer;
}
namespace ui {
class UserControl;
}

namespace frame {

class DesignerSteps {
public:
    explicit DesignerSteps(const std::shared_ptr<ui::UserControl>& page);

    // A designer step on a designer page.
    bool handles(const PageStep& step) const;
    bool run(const PageStep& step, std::string& error);

private:
    bool add(const std::string& argument, std::string& error);
    bool menu(const std::string& argument, std::string& error);
    bool hold(const std::string& argument, std::string& error);

    std::shared_ptr<ScreenForge::Designer> m_designer;
    std::string m_lastApp;
};

} // namespace frame
