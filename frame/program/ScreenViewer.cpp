/*
 * Builds a screen from a screen file, plays a list of user steps on it and prints what came of it.
 * The run loads the file, picks an application, connects handlers to the screen's events and has
 * the builder make the controls; only then are the steps played. What the screen reports meanwhile
 * is gathered in one list of lines, shared by the handlers and the steps, and printed after the
 * control tree. A failed call is written out or logged and the run goes on, while an unreadable
 * file, a missing application or an unknown control in an ordinary step decides the outcome.
 */
#include "frame/program/ScreenViewer.h"

#include "frame/program/PageDriver.h"

#include "ScreenPlan/CXMLLoad.h"
#include "ScreenPlan/CXML_Application.h"
#include "ScreenPlan/CXML_Button.h"
#include "ScreenPlan/CXML_CheckBox.h"
#include "ScreenPlan/CXML_Control.h"
#include "ScreenPlan/CXML_File.h"
#include "ScreenPlan/CXML_Frame.h"
#include "ScreenPlan/CXML_Parameter.h"
#include "ScreenPlan/CXML_PictureBox.h"
#include "ScreenPlan/CXML_Proportions.h"
#include "ScreenPlan/CXML_SingleLabel.h"
#include "ScreenPlan/CXML_Slider.h"
#include "ScreenPlan/CXML_TabStrip.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/Visualization.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "ui/ControlTreeText.h"
#include "ui/Frame.h"
#include "os/MessageLoop.h"
#include "ui/UserInput.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <functional>
#include <ostream>

namespace frame {

namespace {

using namespace ScreenPlayer;

// The file's whole twips as the float the control setters take; a float holds whole numbers
// exactly up to 16777216.
float number(int32_t twips) { return static_cast<float>(twips); }

// An element's proportions; an element without them fails its build, as reading nothing does.
template <class Element>
std::shared_ptr<ScreenPlan::CXML_Proportions> proportionsOf(Element& element) {
    auto p = element.Proportions();
    // Raised rather than answered with a default, so the error reaches the enclosing step, which
    // prints it and leaves out the rest of its work.
    if (!p)
        com::raise(com::err::ObjectNotSet, "ScreenViewer", "The element '" + element.name() + "' has no Proportions");
    return p;
}

// Builds one application with the calls the designed-screen page makes, in its order. A failed
// call ends the step it belongs to (the body, or the tabs), as on the page, and is printed.
class Builder {
public:
    Builder(Visualization& screen, std::ostream& out, bool edit) : m_screen(screen), m_out(out), m_edit(edit) {}

    // Each step is trapped on its own: a failure in the titles still lets the body be built, and
    // one in the body still lets the tabs be built. Within a step the calls after the failed one
    // are skipped, so a failing setKey also leaves out the user level, help path and operating
    // mode.
    void showApplication(ScreenPlan::CXML_Application& app) {
        step([&] {
            m_screen.setVisible(true);
            m_screen.setEditMode(m_edit);
        });
        step([&] {
            m_screen.setTitle(app.text());
            m_screen.setKey(app.name());
            m_screen.setUserLevel(app.userLevel());
            m_screen.setHelpPath(app.path());
            m_screen.setOperatingMode(app.operatingMode());
        });
        if (auto body = app.Control())
            step([&] { buildControlElements(*body, {}); });
        step([&] { buildTabStrips(app); });
    }

private:
    // Turns an error raised anywhere inside the call into one line of output. What the call did
    // before it failed stays, such as the controls already created.
    void step(const std::function<void()>& call) {
        if (auto e = com::trap(call))
            m_out << "failed call: " << e->description() << " (" << e->number() << ")\n";
    }

    std::shared_ptr<ControlWrapper> create(const std::string& name, const com::Variant& container, ControlType kind) {
        const auto control = m_screen.newObject(name, container, kind);
        // The wrapper is looked up by the name the new control carries, not by the name asked for.
        // Callers set the defaults through the wrapper and the size through its control.
        return m_screen.MyWrapper(control->name());
    }

    // Creates the controls kind by kind, not in the order of the file: all frames with their
    // contents first, then buttons, parameters, check boxes, sliders, pictures and labels. The
    // collections count from 1. An empty container stands for the screen itself; an error in any
    // element, at any depth, leaves the enclosing step, so the later elements are not made.
    void buildControlElements(ScreenPlan::CXML_Control& control, const com::Variant& container) {
        for (long i = 1; i <= control.Frame()->Count(); ++i) {
            auto& e = *control.Frame()->Item(i);
            const auto p = proportionsOf(e);
            const auto w = create(e.name(), container, aFrameControl);
            w->SetFrameDefaults(e.text(), e.border(), number(p->left()), number(p->top()));
            w->Control()->setHeight(number(p->height()));
            w->Control()->setWidth(number(p->width()));
            // The frame has to exist before its contents, since its control is handed down as
            // their container. A button inside this frame is therefore created before the buttons
            // beside it.
            if (auto inner = e.Control())
                buildControlElements(*inner, com::Variant(w->Control()));
        }
        for (long i = 1; i <= control.Button()->Count(); ++i) {
            auto& e = *control.Button()->Item(i);
            const auto p = proportionsOf(e);
            const auto w = create(e.name(), container, aButtonControl);
            w->SetButtonDefaults(e.text(), number(p->left()), number(p->top()));
            w->Control()->setWidth(number(p->width()));
            w->Control()->setHeight(number(p->height()));
        }
        for (long i = 1; i <= control.Parameter()->Count(); ++i) {
            auto& e = *control.Parameter()->Item(i);
            const auto p = proportionsOf(e);
            // The control takes the name of the inner text box, not that of the parameter, so this
            // is the name that steps and events know it by. Label and comment may be missing and
            // are then passed as empty text.
            const auto w = create(e.TextBox()->name(), container, aTextBoxControl);
            w->SetTextBoxDefaults(e.text(), e.Label() ? e.Label()->text() : "", e.Comment() ? e.Comment()->text() : "",
                                  e.TextBox()->text(), number(p->left()), number(p->top()), number(p->height()),
                                  number(p->width()));
        }
        for (long i = 1; i <= control.CheckBox()->Count(); ++i) {
            auto& e = *control.CheckBox()->Item(i);
            const auto p = proportionsOf(e);
            const auto w = create(e.name(), container, aCheckBoxControl);
            w->SetCheckBoxDefaults("Cyclic", e.text(), com::Variant(p->left()), com::Variant(p->top()));
            w->Control()->setWidth(number(p->width()));
            w->Control()->setHeight(number(p->height()));
        }
        for (long i = 1; i <= control.Slider()->Count(); ++i) {
            auto& e = *control.Slider()->Item(i);
            const auto p = proportionsOf(e);
            const auto w = create(e.name(), container, aSliderControl);
            w->SetSliderDefaults(e.variable(), e.text(), e.max(), e.min(), number(p->left()), number(p->top()));
            w->Control()->setHeight(number(p->height()));
            w->Control()->setWidth(number(p->width()));
        }
        for (long i = 1; i <= control.PictureBox()->Count(); ++i) {
            auto& e = *control.PictureBox()->Item(i);
            const auto p = proportionsOf(e);
            // The proportions and the creation stand outside the traps below, so their failure
            // still ends the whole step. Failures inside those traps are dropped without a line of
            // output.
            const auto w = create(e.name(), container, aPictureBoxControl);
            // Each step of a picture goes on after its own failure.
            com::trap([&] {
                w->SetPictureBoxDefaults(e.path(), e.text(), number(p->left()), number(p->top()),
                                         e.File() ? e.File()->data() : com::Variant());
            });
            com::trap([&] { w->Control()->setWidth(number(p->width())); });
            com::trap([&] { w->Control()->setHeight(number(p->height())); });
        }
        for (long i = 1; i <= control.SingleLabel()->Count(); ++i) {
            auto& e = *control.SingleLabel()->Item(i);
            const auto p = proportionsOf(e);
            const auto w = create(e.name(), container, aLabelControl);
            w->SetLabelDefaults(e.text(), number(p->left()), number(p->top()));
            w->Control()->setHeight(number(p->height()));
            w->Control()->setWidth(number(p->width()));
        }
    }

    void buildTabStrips(ScreenPlan::CXML_Application& app) {
        const auto& tabs = app.TabStrip();
        // The strip takes its name from the first tab, so there must be one before Item(1) is
        // read.
        if (tabs->Count() == 0)
            return;
        // One strip serves all tabs of the application. Each tab is first added to it by name,
        // which is then used to fetch the frame that holds the tab's contents.
        const auto strip = create(tabs->Item(1)->name(), {}, aTabStripControl);
        for (long i = 1; i <= tabs->Count(); ++i) {
            auto& tab = *tabs->Item(i);
            strip->InitTabStrip(tab.name(), tab.text());
            const auto frame = strip->FrameForTab(tab.name());
            if (auto content = tab.Control())
                buildControlElements(*content, com::Variant(frame));
        }
    }

    Visualization& m_screen;
    std::ostream& m_out;
    bool m_edit;
};

// The frontmost control under a point of the screen's content, down through the frames; the
// container frame itself when none is, with the point in the found control's own twips.
std::shared_ptr<ui::Control> controlAt(Visualization& screen, float& x, float& y) {
    // The search starts with the container frame at depth 0, so any shown control under the point
    // beats it, and the point comes back unchanged when there is none.
    std::shared_ptr<ui::Control> found = screen.containerFrame();
    int foundDepth = 0;
    float foundX = x;
    float foundY = y;
    for (const auto& control : screen.Controls()) {
        float cx = x;
        float cy = y;
        int depth = 0;
        bool shown = control->visible();
        // Into the control's coordinates, container by container up to the container frame.
        std::vector<std::shared_ptr<ui::Control>> chain;
        for (auto c = control; c && c != screen.containerFrame(); c = c->container())
            chain.push_back(c);
        // Passes by the container frame itself, whose chain is empty, and any control whose
        // containers do not lead up to that frame.
        if (chain.empty() || !chain.back()->container() || chain.back()->container() != screen.containerFrame())
            continue;
        // Walks from the outermost container inwards, taking off each position. For the point
        // 500,400, a frame at 200,100 and a button in it at 50,60, the button sees 250,240 at
        // depth 2. One hidden container hides everything within it.
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            shown = shown && (*it)->visible();
            cx -= (*it)->left();
            cy -= (*it)->top();
            ++depth;
        }
        // The left and top edges belong to the control, the right and bottom ones do not: a width
        // of 100 takes 0 up to just below 100, so neighbours that share an edge never both match.
        if (!shown || cx < 0 || cy < 0 || cx >= control->width() || cy >= control->height())
            continue;
        // The deeper control wins, as a control lies in front of the frame that holds it; the
        // z-order decides only between controls of the same depth.
        if (depth > foundDepth || (depth == foundDepth && control->zOrder() > found->zOrder())) {
            found = control;
            foundDepth = depth;
            foundX = cx;
            foundY = cy;
        }
    }
    x = foundX;
    y = foundY;
    return found;
}

// Rounded to the nearest whole twip, halves away from zero, so 120.5 is logged as 121.
std::string twips(float value) { return std::to_string(std::lround(value)); }

} // namespace

ScreenViewer::ScreenViewer(const ScreenJob& job, std::ostream& out, std::ostream& err)
    : m_job(job), m_out(out), m_err(err) {}

// Called from the PrepareSingleData handler, with the variable the screen names. A list entry
// "Mode=Auto,Manual" gives the text box of Mode the two choices Auto and Manual. The search does
// not stop at the first match, so every entry for the variable is applied; failures go straight to
// the output, not to the event list.
void ScreenViewer::prepare(ControlWrapper& wrapper, const std::string& variable) {
    for (const auto& list : m_job.lists) {
        const auto equals = list.find('=');
        if (list.substr(0, equals) != variable)
            continue;
        std::vector<std::string> items;
        for (const auto& item : com::Split(list.substr(equals + 1), ","))
            items.push_back(item);
        if (auto e = com::trap([&] { wrapper.PrepareTextBoxWithComboBox(items, 1); }))
            m_out << "failed call: " << e->description() << '\n';
    }
    for (const auto& calendar : m_job.calendars)
        if (calendar == variable)
            if (auto e = com::trap([&] { wrapper.PrepareTextBoxWithMonthView(); }))
                m_out << "failed call: " << e->description() << '\n';
}

ScreenViewer::Outcome ScreenViewer::run() {
    ScreenPlan::CXMLLoad loader;
    std::shared_ptr<ScreenPlan::CXML_Device> device;
    if (!loader.Load(m_job.file, device)) {
        m_err << "pandev-frame: " << m_job.file << " is no screen file: " << loader.errorString() << '\n';
        return Outcome::Failed;
    }
    std::shared_ptr<ScreenPlan::CXML_Application> app;
    const auto& apps = device->Application();
    // With no application named in the job the first one in the file is taken; otherwise the first
    // whose name matches exactly.
    for (long i = 1; i <= apps->Count() && !app; ++i)
        if (m_job.application.empty() || apps->Item(i)->name() == m_job.application)
            app = apps->Item(i);
    if (!app) {
        m_err << "pandev-frame: the file has no application " << (m_job.application.empty() ? "at all" : m_job.application)
              << '\n';
        return Outcome::Failed;
    }
    auto screen = Visualization::create();
    std::vector<std::string> events;
    // Holds the connections for the length of the run. The handlers refer to the event list, so
    // they must not outlive it.
    std::vector<com::Connection> sinks;
    sinks.push_back(screen->PrepareSingleData.connect([&](auto& w, const std::string& name) {
        events.push_back("PrepareSingleData " + w->Key() + " " + name);
        prepare(*w, name);
    }));
    // Answered as a page would: a number is stored, anything else put back.
    sinks.push_back(screen->ValidateSingleData.connect([&](const auto& w, const std::string& name, auto& value) {
        // Logged before the answer, so the line shows the value as it was entered, even when it is
        // then put back.
        events.push_back("ValidateSingleData " + w->Key() + " " + name + " \"" + com::CStr(value) + "\"");
        if (auto e = com::trap([&] {
                if (com::IsNumeric(value))
                    w->StoreNewValue(value);
                else
                    w->RestoreOldValue();
            }))
            events.push_back("failed call: " + e->description());
    }));
    sinks.push_back(screen->ControlClick.connect([&](const std::string& name) { events.push_back("ControlClick " + name); }));
    sinks.push_back(screen->ErrorEvent.connect([&](const std::string& text) { events.push_back("Error " + text); }));
    sinks.push_back(screen->ControlMove.connect([&](const std::string& control, const std::string& container) {
        events.push_back("ControlMove " + control + " " + container);
    }));
    sinks.push_back(screen->ControlNew.connect([&](const std::string& control, float x, float y, const std::string& parent) {
        events.push_back("ControlNew " + control + " " + twips(x) + " " + twips(y) + " " + parent);
    }));
    sinks.push_back(screen->MousePosition.connect([&](float x, float y) { events.push_back("MousePosition " + twips(x) + " " + twips(y)); }));
    sinks.push_back(screen->ControlResize.connect([&] { events.push_back("ControlResize"); }));
    const auto size = m_job.size.value_or(std::pair{kDefaultWidth, kDefaultHeight});
    // Sized and connected before the build, so that the controls are made on a screen of the final
    // size and events raised while building are logged too.
    screen->Move(0, 0, size.first, size.second);
    m_out << "--- Build ---\n";
    Builder(*screen, m_out, m_job.edit).showApplication(*app);
    com::trap([&] { screen->Show(); });
    Outcome outcome = Outcome::Shown;
    for (const auto& step : m_job.steps) {
        // True means the step was an edit step and is done with, even if it failed; the failure is
        // then in the event list and the next step follows.
        if (runEditStep(*screen, step, events))
            continue;
        const auto control = PageDriver::find(*screen, step.control);
        if (!control) {
            // An unknown control ends the steps, but the screen and the events up to here are
            // still printed below.
            m_err << "pandev-frame: the screen has no control " << step.control.text() << '\n';
            outcome = Outcome::UnknownControl;
            break;
        }
        // Logged before the input is given, so that the events it causes stand below their step.
        events.push_back("--" + step.kind + " " + step.argument);
        std::string error;
        if (step.kind == "click")
            ui::UserInput::click(*control);
        else if (step.kind == "type")
            ui::UserInput::type(*control, step.text);
        else if ((step.kind == "pick" || step.kind == "scroll") && !PageDriver::inputValue(*control, step, error))
            events.push_back("failed step: " + error);
    }
    m_out << "--- Screen ---\n" << ui::ControlTreeText(*screen, {.geometry = m_job.geometry});
    m_out << "absolute: " << screen->absoluteWidth() << " x " << screen->absoluteHeight() << '\n';
    m_out << "--- Events ---\n";
    for (const auto& line : events)
        m_out << line << '\n';
    sinks.clear();
    return outcome;
}

bool ScreenViewer::runEditStep(Visualization& screen, const PageStep& step, std::vector<std::string>& events) {
    // A drag counts as an edit step only when its shape is a point; a drag of another shape is
    // left to the caller.
    const bool point = step.kind == "drag" && step.shape == PageStep::Shape::Point;
    if (!point && step.kind != "select" && step.kind != "key" && step.kind != "ole-drop" && step.kind != "resize")
        return false;
    events.push_back("--" + step.kind + " " + step.argument);
    const auto failed = [&](const std::string& why) { events.push_back("failed step: " + why); };
    if (!m_job.edit)
        return failed("--" + step.kind + " takes a screen in edit mode (--edit)"), true;
    if (step.kind == "key") {
        int16_t code = 0;
        const auto [end, error] = std::from_chars(step.text.data(), step.text.data() + step.text.size(), code);
        // The whole text has to be a number that fits 16 bits: "40" passes, while "40x", which
        // leaves a rest, and "70000", which is out of range, are refused.
        if (error != std::errc() || end != step.text.data() + step.text.size())
            return failed("--key takes a key code: " + step.text), true;
        if (auto e = com::trap([&] { screen.MoveControl(code); }))
            failed(e->description());
        return true;
    }
    if (step.kind == "ole-drop") {
        // Split at the last @ and the first comma after it, so the text itself may hold both:
        // "a,b@c@100,200" drops "a,b@c" at 100,200. The point is rewritten as "100x200" to be read
        // by the size parser.
        const auto at = step.text.rfind('@');
        const auto comma = step.text.find(',', at == std::string::npos ? 0 : at);
        std::optional<std::pair<float, float>> where;
        if (at != std::string::npos && comma != std::string::npos)
            where = PageStep::parseSize(step.text.substr(at + 1, comma - at - 1) + "x" + step.text.substr(comma + 1));
        if (!where || at == 0)
            return failed("--ole-drop takes TEXT@X,Y: " + step.text), true;
        float x = where->first;
        float y = where->second;
        // Besides finding the target, this changes x and y from the screen's coordinates to the
        // target's own, which the drop is given.
        const auto target = controlAt(screen, x, y);
        if (!ui::UserInput::oleDrop(*target, step.text.substr(0, at), x, y))
            failed(target->name() + " takes no " + step.text.substr(0, at));
        return true;
    }
    const auto control = PageDriver::find(screen, step.control);
    if (!control)
        return failed("the screen has no control " + step.control.text()), true;
    if (step.kind == "select") {
        screen.SelectControl(control->name());
    } else if (step.kind == "resize") {
        const auto size = PageStep::parseSize(step.text);
        if (!size)
            return failed("--resize takes NAME=WxH: " + step.text), true;
        if (!ui::UserInput::resize(*control, size->first, size->second))
            return failed(control->name() + " has no sizing border"), true;
        // The screen watches the selected control's size once a second.
        const auto before = events.size();
        // Runs the message loop so that the timed check can happen. The count is taken after the
        // resize, so only a later event ends the wait, and the time limit ends it when none comes.
        os::MessageLoop::current().waitUntil([&] { return events.size() > before; }, kResizeWatchMs);
    } else {
        // Two presses, the second dragging the control by its top left corner to the point.
        ui::UserInput::mouseDown(*control, ui::UserInput::kLeftButton, 0, 0, 0);
        ui::UserInput::mouseUp(*control, ui::UserInput::kLeftButton, 0, 0, 0);
        // Copies, because the search for the target rewrites them into the target's coordinates.
        float x = step.x;
        float y = step.y;
        const auto target = controlAt(screen, x, y);
        ui::UserInput::dragDrop(*control, 0, 0, *target, x, y);
    }
    return true;
}

} // namespace frame
