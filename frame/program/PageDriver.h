#pragma once
// Runs the steps of `pandev-frame page` on an open page as a user would act: it finds each
// step's control by name and hands the action to the platform's user input.

#include "frame/program/DesignerSteps.h"
#include "frame/program/FileBarSteps.h"
#include "frame/program/PageStep.h"

#include <cstddef>
#include <memory>
#include <string>

namespace ui {
class Control;
class UserControl;
} // namespace ui

namespace frame {

class FdtFrame;

class PageDriver {
public:
    PageDriver(FdtFrame& frame, std::shared_ptr<ui::UserControl> page);

    // Runs the step. False, with the reason, when it names a control the page lacks; whether
    // the control took the input is the step's own business and shows in the page.
    bool run(const PageStep& step, std::string& error);

    // The control of the name: "A.B" is B inside the user control A; a plain name is looked for
    // on the page first, then in its embedded user controls. Nothing when none has the name.
    static std::shared_ptr<ui::Control> find(const ui::UserControl& page, const ControlName& name);
    // The button or control a --press or --click step acts on; nothing for other steps, or when
    // the page lacks it.
    static std::shared_ptr<ui::Control> actedOn(const ui::UserControl& page, const PageStep& step);
    // A --pick (a list's entry, a calendar's date) or --scroll step on its control. False, with
    // the reason, for a value the control cannot take.
    static bool inputValue(ui::Control& control, const PageStep& step, std::string& error);

    // What the steps left to show besides the page: each file the page's file bar wrote, what a
    // designer step changed, each help file opened or looked for in vain.
    std::string takeReport() { return m_fileBar.takeReport() + m_designer.takeReport() + takeHelpReport(); }

private:
    // A step of the page's own controls, its file bar's or its button bar's.
    bool runOnPage(const PageStep& step, std::string& error);
    // "Help: FILE opened" or "Help: no help file FILE" for each help call since the last report;
    // a help viewer without its file opens nothing and would leave the user without a word.
    std::string takeHelpReport();

    FdtFrame& m_frame;
    std::shared_ptr<ui::UserControl> m_page;
    FileBarSteps m_fileBar;
    DesignerSteps m_designer;
    size_t m_helpCallsSeen;
};

} // namespace frame
