// The chosen application built on the screen runtime in run mode: the screen's properties, its
// help file check, the body's elements by kind and the tab strips, with the device commands of
// each designed button in its Tag.
#include "PandevControls/UserInterface/UserInterface.h"

#include "ScreenPlan/CXML_Application.h"
#include "ScreenPlan/CXML_Button.h"
#include "ScreenPlan/CXML_CheckBox.h"
#include "ScreenPlan/CXML_CmdParam.h"
#include "ScreenPlan/CXML_Commands.h"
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
#include "ui/CommandButton.h"
#include "ui/Frame.h"

#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <optional>

namespace PandevControls {

namespace {

using ScreenPlayer::ControlType;

// Source name handed to every error raised here, so a failed build step reports the page and not
// the helper it failed in.
constexpr const char* kUserInterfaceBuilderSource = "UserInterface";

// Changes the type only, with no scaling: a description value of 1200 becomes 1200.0f, so the
// coordinates in the description must already be in the unit the controls take.
float twips(int32_t value) { return static_cast<float>(value); }

// An element without its proportions cannot be placed: its build fails as any other step.
template <class Element>
ScreenPlan::CXML_Proportions& proportionsOf(Element& element) {
    // The build methods below call this before they create a control, so an element without
    // proportions fails before it leaves a half-made control on the screen. The returned reference
    // outlives the local pointer and relies on the element holding its proportions for as long as
    // it is used.
    const auto proportions = element.Proportions();
    if (!proportions)
        com::raise(com::err::ObjectNotSet, kUserInterfaceBuilderSource, "The element '" + element.name() + "' has no Proportions");
    return *proportions;
}

// The Tag and the tool tip of a designed button: for each command a double quote, number,
// extension and its name-value pairs; the tool tip the readable form. An empty extension is
// "0", in the description as well.
struct ButtonCommands {
    // For command 12 without an extension and with the pair Mode=3, followed by command 13 with
    // extension A, the tag reads "12,0,Mode,3"13,A and the tool tip reads F 12(0) (Mode:'3'), F
    // 13(A).
    std::string tag;
    std::string toolTip;
};

// Besides composing the two texts this changes the description: an empty extension is stored back
// as "0". Whoever copies the commands afterwards therefore sees the same extension as the tag.
ButtonCommands commandsOf(ScreenPlan::CXML_Button& button) {
    ButtonCommands result;
    const auto& commands = button.Commands();
    // The description's collections count from 1 up to and including Count; an empty command list
    // leaves both texts empty.
    for (long i = 1; i <= commands->Count(); ++i) {
        auto& command = *commands->Item(i);
        if (command.extension().empty())
            command.extension("0");
        const std::string number = std::to_string(command.number());
        result.tag += '"' + number + "," + command.extension();
        // Only the tool tip needs a separator between commands; in the tag the leading double
        // quote of each command already marks where the next one starts.
        if (i > 1)
            result.toolTip += ", ";
        result.toolTip += "F " + number + "(" + command.extension() + ")";
        const auto& parameters = command.CmdParam();
        for (long j = 1; j <= parameters->Count(); ++j) {
            const auto& parameter = *parameters->Item(j);
            result.tag += "," + parameter.text() + "," + parameter.value();
            result.toolTip += " (" + parameter.text() + ":'" + parameter.value() + "')";
        }
    }
    return result;
}

// A failed step leaves a trace line for the developer; the user sees the screen as far as built.
void traceFailure(const std::string& step, const std::optional<com::Error>& failure) {
    // An empty optional means that the step ran to its end, and then nothing is written.
    if (failure)
        os::Debugger::output("UserInterface --> ShowApplication --> " + step + " --> " + failure->description());
}

} // namespace

// Works on the runtime's existing screen object in a fixed order: visibility and mode, properties,
// help file check, body, tab strips. Within one resumeNext group, a setter that throws skips the
// setters after it in that group, so the grouping decides what is lost together.
void UserInterface::ShowApplication(ScreenPlan::CXML_Application& application) {
    auto& screen = *Visualization;
    com::resumeNext([&] {
        screen.setVisible(true);
        screen.setEditMode(false);
    });
    com::resumeNext([&] {
        screen.setTitle(application.text());
        screen.setKey(application.name());
        screen.setUserLevel(application.userLevel());
        screen.setHelpPath(application.path());
        screen.setOperatingMode(application.operatingMode());
    });
    // The path as written in the description is what the screen keeps; the native form serves only
    // to test for the file. No path at all is merely information, while a path that leads to no
    // file is shown as an error with the path in quotes.
    com::resumeNext([&] {
        const std::string& path = application.path();
        if (!path.empty() && os::fileExists(os::nativePath(path)))
            screen.setHelpPath(path);
        else if (path.empty())
            ShowInfoMessage(PageText(kNoHelpFileText), false);
        else
            ShowErrorMessage(PageText(kMissingHelpFileText) + ": \"" + path + "\"", false);
    });
    // A failing element ends its step only: a failing body still lets the tabs be built.
    if (const auto body = application.Control())
        traceFailure("BuildControlElements", com::trap([&] { BuildControlElements(*body, com::Variant()); }));
    traceFailure("BuildTabStrips", com::trap([&] { BuildTabStrips(application); }));
}

// Shared first step of the build methods: creates the control in its container and fetches the
// wrapper through which it is set up. An empty container variant puts the control on the screen
// itself.
std::shared_ptr<ScreenPlayer::ControlWrapper> UserInterface::newWrapper(const std::string& name,
                                                                        const com::Variant& container,
                                                                        ControlType kind) {
    const auto control = Visualization->newObject(name, container, kind);
    // The lookup uses the name the new control reports, not the requested one, so it still holds
    // if the two differ.
    return com::required(Visualization->MyWrapper(control->name()), kUserInterfaceBuilderSource, "The screen made no wrapper");
}

// Builds one level of the screen, kind by kind and not in the description's order across kinds;
// BuildFrame calls back into it for nested content. An exception leaves the loops of this level
// and of the levels around it, so elements built earlier stay and later ones are not reached.
void UserInterface::BuildControlElements(ScreenPlan::CXML_Control& control, const com::Variant& container) {
    for (long i = 1; i <= control.Frame()->Count(); ++i)
        BuildFrame(*control.Frame()->Item(i), container);
    for (long i = 1; i <= control.Button()->Count(); ++i)
        BuildButton(*control.Button()->Item(i), container);
    for (long i = 1; i <= control.Parameter()->Count(); ++i)
        BuildParameter(*control.Parameter()->Item(i), container);
    for (long i = 1; i <= control.CheckBox()->Count(); ++i)
        BuildCheckBox(*control.CheckBox()->Item(i), container);
    for (long i = 1; i <= control.Slider()->Count(); ++i)
        BuildSlider(*control.Slider()->Item(i), container);
    for (long i = 1; i <= control.PictureBox()->Count(); ++i)
        BuildPictureBox(*control.PictureBox()->Item(i), container);
    for (long i = 1; i <= control.SingleLabel()->Count(); ++i)
        BuildSingleLabel(*control.SingleLabel()->Item(i), container);
}

// The children get this frame's control as their container and their own positions unchanged: a
// child at left 100 in a frame at left 300 is passed 100, not 400.
void UserInterface::BuildFrame(ScreenPlan::CXML_Frame& element, const com::Variant& container) {
    auto& p = proportionsOf(element);
    const auto wrapper = newWrapper(element.name(), container, ControlType::aFrameControl);
    wrapper->SetFrameDefaults(element.text(), element.border(), twips(p.left()), twips(p.top()));
    wrapper->Control()->setHeight(twips(p.height()));
    wrapper->Control()->setWidth(twips(p.width()));
    if (const auto inner = element.Control())
        BuildControlElements(*inner, com::Variant(wrapper->Control()));
}

void UserInterface::BuildButton(ScreenPlan::CXML_Button& element, const com::Variant& container) {
    auto& p = proportionsOf(element);
    const auto wrapper = newWrapper(element.name(), container, ControlType::aButtonControl);
    wrapper->SetButtonDefaults(element.text(), twips(p.left()), twips(p.top()));
    wrapper->Control()->setWidth(twips(p.width()));
    wrapper->Control()->setHeight(twips(p.height()));
    // Must come before the commands are copied below, because it fills in the "0" for an empty
    // extension that the copies are to carry.
    const auto commands = commandsOf(element);
    const auto button = com::required(wrapper->CommandButton(), kUserInterfaceBuilderSource, "The button has no command button");
    button->setTag(commands.tag);
    button->setToolTipText(commands.toolTip);
    // A value may hold a comma or a double quote: the button runs from its commands as built,
    // never from its Tag.
    auto& kept = m_buttonCommands[wrapper->Key()];
    // Building a button with the same key again replaces its commands instead of adding to them.
    kept.clear();
    const auto& list = element.Commands();
    for (long i = 1; i <= list->Count(); ++i) {
        auto& command = *list->Item(i);
        ButtonCommand built{command.number(), command.extension(), {}};
        const auto& parameters = command.CmdParam();
        for (long j = 1; j <= parameters->Count(); ++j)
            built.parameters.emplace_back(parameters->Item(j)->text(), parameters->Item(j)->value());
        kept.push_back(std::move(built));
    }
}

// The control takes the name of the inner text box, while the parameter's own text goes in as the
// first default. Label and comment are optional and become empty strings when absent. The size is
// part of the defaults call, height before width, so no separate sizing follows.
void UserInterface::BuildParameter(ScreenPlan::CXML_Parameter& element, const com::Variant& container) {
    auto& p = proportionsOf(element);
    const auto box = com::required(element.TextBox(), kUserInterfaceBuilderSource, "The parameter '" + element.text() + "' has no TextBox");
    const auto wrapper = newWrapper(box->name(), container, ControlType::aTextBoxControl);
    wrapper->SetTextBoxDefaults(element.text(), element.Label() ? element.Label()->text() : std::string(),
                                element.Comment() ? element.Comment()->text() : std::string(), box->text(),
                                twips(p.left()), twips(p.top()), twips(p.height()), twips(p.width()));
}

void UserInterface::BuildCheckBox(ScreenPlan::CXML_CheckBox& element, const com::Variant& container) {
    auto& p = proportionsOf(element);
    const auto wrapper = newWrapper(element.name(), container, ControlType::aCheckBoxControl);
    // The first argument is the same fixed text for every check box, and the position goes in as
    // integer variants, unlike the float positions of the other elements.
    wrapper->SetCheckBoxDefaults("Cyclic", element.text(), com::Variant(p.left()), com::Variant(p.top()));
    wrapper->Control()->setWidth(twips(p.width()));
    wrapper->Control()->setHeight(twips(p.height()));
}

void UserInterface::BuildSlider(ScreenPlan::CXML_Slider& element, const com::Variant& container) {
    auto& p = proportionsOf(element);
    const auto wrapper = newWrapper(element.name(), container, ControlType::aSliderControl);
    // The maximum is passed before the minimum; swapping them would still compile.
    wrapper->SetSliderDefaults(element.variable(), element.text(), element.max(), element.min(), twips(p.left()),
                               twips(p.top()));
    wrapper->Control()->setHeight(twips(p.height()));
    wrapper->Control()->setWidth(twips(p.width()));
}

// Missing proportions or a missing wrapper still end the build here; only the steps after them may
// fail one by one. Without an embedded file the picture data is an empty variant, leaving the path
// as the only source given.
void UserInterface::BuildPictureBox(ScreenPlan::CXML_PictureBox& element, const com::Variant& container) {
    auto& p = proportionsOf(element);
    const auto wrapper = newWrapper(element.name(), container, ControlType::aPictureBoxControl);
    // A picture that cannot be shown still gets its place.
    com::resumeNext([&] {
        wrapper->SetPictureBoxDefaults(element.path(), element.text(), twips(p.left()), twips(p.top()),
                                       element.File() ? element.File()->data() : com::Variant());
    });
    com::resumeNext([&] { wrapper->Control()->setWidth(twips(p.width())); });
    com::resumeNext([&] { wrapper->Control()->setHeight(twips(p.height())); });
}

void UserInterface::BuildSingleLabel(ScreenPlan::CXML_SingleLabel& element, const com::Variant& container) {
    auto& p = proportionsOf(element);
    const auto wrapper = newWrapper(element.name(), container, ControlType::aLabelControl);
    wrapper->SetLabelDefaults(element.text(), twips(p.left()), twips(p.top()));
    wrapper->Control()->setHeight(twips(p.height()));
    wrapper->Control()->setWidth(twips(p.width()));
}

void UserInterface::BuildTabStrips(ScreenPlan::CXML_Application& application) {
    const auto& tabs = application.TabStrip();
    if (tabs->Count() == 0)
        return;
    // Every tab of the application lies on one tab strip, named after the first.
    const auto strip = newWrapper(tabs->Item(1)->name(), com::Variant(), ControlType::aTabStripControl);
    for (long i = 1; i <= tabs->Count(); ++i) {
        auto& tab = *tabs->Item(i);
        // The tab has to be added before its frame can be asked for by the same name. A tab
        // without content still appears, with an empty frame.
        strip->InitTabStrip(tab.name(), tab.text());
        const auto frame = strip->FrameForTab(tab.name());
        if (const auto content = tab.Control())
            BuildControlElements(*content, com::Variant(frame));
    }
}

} // namespace PandevControls
