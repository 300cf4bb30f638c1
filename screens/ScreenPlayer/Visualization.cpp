/*
 * Runs a screen of designed controls: it creates and removes them, finds the wrapper behind a
 * name, and passes their events on to the host. Each control made by newObject gets a
 * ControlWrapper, and all wrappers report through one shared ControlHandler whose signals end in
 * the handlers here. The wrapper collection is keyed by the main control's name; beside it, a name
 * index and a table of creation numbers serve the lookup by any part's name. Creation, removal and
 * lookup have to keep these three in step. The dispatch table at the end offers the same functions
 * to callers by name.
 */
#include "ScreenPlayer/Visualization.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/ControlWrapper.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/Image.h"
#include "ui/PictureBox.h"
#include "ui/Slider.h"
#include "ui/TextBox.h"
#include "ui/Timer.h"
#include "ui/VScrollBar.h"

#include <algorithm>

namespace ScreenPlayer {

namespace {

constexpr const char* kSource = "Visualization";

// The class a kind is created as; nothing for a value outside the kinds.
const char* progIdOf(ControlType kind) {
    switch (kind) {
    case aButtonControl: return "VB.CommandButton";
    case aSliderControl: return "MSComctlLib.Slider";
    case aTextBoxControl: return "VB.TextBox";
    case aPictureBoxControl: return "VB.PictureBox";
    case aFrameControl: return "VB.Frame";
    case aCheckBoxControl: return "VB.CheckBox";
    case aTabStripControl: return "MSComctlLib.TabStrip";
    // Labels and parameters are both text boxes, so the class of a control does not tell its kind;
    // the wrapper's kind does.
    case aLabelControl: return "VB.TextBox";
    default: return nullptr;
    }
}

} // namespace

Visualization::Visualization() = default;

Visualization::~Visualization() = default;

// Building is kept out of the constructor because connectHandlers needs shared_from_this, which
// works only once a shared pointer owns the object.
std::shared_ptr<Visualization> Visualization::create() {
    std::shared_ptr<Visualization> screen(new Visualization());
    screen->build();
    return screen;
}

// Sets up the relay, the wrapper collection and the fixed helper controls. Handlers are connected
// last, since they attach to the relay, the container frame and the scroll bars made above.
void Visualization::build() {
    m_objEventHandler = std::make_shared<ControlHandler>();
    m_colWrappers = std::make_shared<WrapperCollection>();
    m_containerFrame = add<ui::Frame>(kContainerFrame);
    m_containerFrame->setBorderStyle(0);
    m_containerFrame->Move(0, 0);
    m_hScroll = add<ui::HScrollBar>("HScroll");
    m_vScroll = add<ui::VScrollBar>("VScroll");
    m_picScroll = add<ui::PictureBox>("picScroll");
    m_resizeTimer = add<ui::Timer>("ResizeTimer");
    m_image1 = add<ui::Image>("Image1");
    // The watch of the selected control's size serves the designer only; edit mode starts it.
    m_resizeTimer->setEnabled(false);
    m_hScroll->setVisible(false);
    m_vScroll->setVisible(false);
    m_picScroll->setVisible(false);
    connectHandlers();
    connectEditHandlers();
}

// Leads the signals of the relay, the scroll bars and the control itself to the member functions.
// The screen owns the connections and the sources, so the callbacks hold it weakly; a strong
// pointer would keep the screen alive through its own signals.
void Visualization::connectHandlers() {
    const std::weak_ptr<Visualization> weak = std::static_pointer_cast<Visualization>(shared_from_this());
    auto& relay = *m_objEventHandler;
    m_connections.push_back(relay.PrepareData.connect([weak](auto& wrapper, const std::string& name) {
        if (auto self = weak.lock())
            self->m_objEventHandler_PrepareData(wrapper, name);
    }));
    m_connections.push_back(relay.Click.connect([weak](const std::string& name) {
        if (auto self = weak.lock())
            self->m_objEventHandler_Click(name);
    }));
    m_connections.push_back(relay.Validate.connect([weak](const auto& wrapper, const std::string& name, auto& value) {
        if (auto self = weak.lock())
            self->m_objEventHandler_Validate(wrapper, name, value);
    }));
    m_connections.push_back(relay.Scroll.connect([weak](const auto& source) {
        if (auto self = weak.lock())
            self->m_objEventHandler_Scroll(source);
    }));
    m_connections.push_back(m_containerFrame->Click.connect([weak] {
        if (auto self = weak.lock())
            self->ContainerFrame_Click();
    }));
    // A click on the bare surface beside the container frame counts as a click on the frame.
    m_connections.push_back(ui::UserControl::Click.connect([weak] {
        if (auto self = weak.lock())
            self->ContainerFrame_Click();
    }));
    // Both scroll bars share this callback, for the dragging as well as for the finished change,
    // so the content moves along during the drag.
    const auto scrolled = [weak] {
        if (auto self = weak.lock())
            self->ApplyScrollOffset();
    };
    m_connections.push_back(m_hScroll->Change.connect(scrolled));
    m_connections.push_back(m_hScroll->Scroll.connect(scrolled));
    m_connections.push_back(m_vScroll->Change.connect(scrolled));
    m_connections.push_back(m_vScroll->Scroll.connect(scrolled));
    m_connections.push_back(ui::UserControl::Resize.connect([weak] {
        if (auto self = weak.lock())
            self->LayoutScrollBars();
    }));
    m_connections.push_back(ui::UserControl::Show.connect([weak] {
        if (auto self = weak.lock())
            self->Show();
    }));
}

std::string Visualization::typeName() const { return "Visualization"; }

std::string Visualization::Title() const { return m_vTitle.isEmpty() ? std::string() : com::CStr(m_vTitle); }

std::string Visualization::HelpPath() const {
    return m_vHelpPath.isEmpty() ? std::string() : com::CStr(m_vHelpPath);
}

const std::shared_ptr<Visualization::WrapperCollection>& Visualization::Wrappers() {
    if (!m_colWrappers)
        m_colWrappers = std::make_shared<WrapperCollection>();
    return m_colWrappers;
}

com::Variant Visualization::SetBackColor(int32_t p_lColor) {
    setBackColor(p_lColor);
    return {};
}

// Creates a control of the given kind together with its wrapper. The kind is checked before
// anything is added, so an unknown one leaves no trace. The wrapper is entered under its creation
// number and its names only after everything that can be rolled back has succeeded.
std::shared_ptr<ui::Control> Visualization::newObject(const std::string& p_strName, const com::Variant& Container,
                                                      ControlType p_eControlType) {
    const char* progId = progIdOf(p_eControlType);
    if (!progId)
        com::raise(com::err::InvalidProcedureCall, kSource, "No control of the kind " + std::to_string(p_eControlType));
    std::shared_ptr<ui::Control> container = m_containerFrame;
    // Only a frame replaces the container frame as the parent. An empty argument, another type of
    // value or an object that is not a frame leaves the default.
    if (Container.type() == com::VarType::Object)
        if (auto frame = Container.objectAs<ui::Frame>())
            container = frame;
    auto control = Controls().Add(progId, p_strName, container);
    auto wrapper = std::make_shared<ControlWrapper>();
    // A later step that fails takes back what this call added, so no control stays without its
    // wrapper and the name is free again.
    if (auto failure = com::trap([&] {
            wrapper->AddCtrl(control, m_objEventHandler, com::Variant(static_cast<int32_t>(p_eControlType)));
            Wrappers()->Add(wrapper, control->name());
        })) {
        // The wrapper may have failed before making all its parts, so each name is looked up
        // before it is removed.
        for (const auto& part : wrapper->partNames())
            if (Controls().find(part))
                Controls().Remove(part);
        Controls().Remove(control->name());
        if (Wrappers()->Exists(control->name()))
            Wrappers()->Remove(control->name());
        throw *failure;
    }
    // The creation number has to be set before the names are indexed: indexName sorts by it, and
    // MyWrapper ignores wrappers without one.
    m_wrapperOrder[wrapper.get()] = m_nextWrapperOrder++;
    indexName(control->name(), wrapper);
    for (const auto& part : wrapper->partNames())
        indexName(part, wrapper);
    // A tab strip fills the whole content area at once; the size of the other kinds is not set
    // here.
    if (p_eControlType == aTabStripControl)
        control->Move(0, 0, m_sngContentWidth, m_sngContentHeight);
    return control;
}

// Removes a control by the name of any of its parts, or a single tab by its key. For a tab strip
// with tabs left, DeleteObject returns false, and the strip and its wrapper stay. An unknown name
// raises an error.
void Visualization::RemoveObject(const std::string& p_strName) {
    const auto wrapper = MyWrapper(p_strName);
    if (!wrapper)
        com::raise(com::err::InvalidProcedureCall, kSource, "No control is named '" + p_strName + "'");
    // The control is fetched first and held, as its name is still needed after DeleteObject to
    // remove the collection entry and the control.
    const auto control = wrapper->Control();
    const bool finished = wrapper->DeleteObject(p_strName);
    if (finished) {
        Wrappers()->Remove(control->name());
        m_wrapperOrder.erase(wrapper.get());
        Controls().Remove(control->name());
    }
    // A frame or a tab's frame takes the controls inside it along; their wrappers go too.
    dropOrphanedWrappers();
}

void Visualization::dropOrphanedWrappers() {
    // Runs backwards because a removal moves the later entries up: taking out number 3 leaves 1
    // and 2 where they were, while a forward walk would skip the entry after each removed one.
    for (long i = Wrappers()->Count(); i >= 1; --i) {
        const auto wrapper = Wrappers()->Item(i);
        const auto control = wrapper->Control();
        // A control that still belongs to a page is in use; one without a page went away with its
        // container.
        if (control && control->page())
            continue;
        // Parts in the same container may be gone already, while others, such as a picture's
        // buffer, can still be there; so each is looked up first.
        for (const auto& part : wrapper->partNames())
            if (Controls().find(part))
                Controls().Remove(part);
        m_wrapperOrder.erase(wrapper.get());
        Wrappers()->Remove(i);
    }
}

// Enters a wrapper under one of its names. Several wrappers can share a name, so each name has a
// list, held weakly so the index keeps no wrapper alive. Entering the same wrapper twice changes
// nothing. The wrapper needs its creation number beforehand.
void Visualization::indexName(const std::string& name, const std::shared_ptr<ControlWrapper>& wrapper) {
    auto& list = m_wrapperByName[name];
    const auto order = m_wrapperOrder[wrapper.get()];
    std::erase_if(list, [](const auto& weak) { return weak.expired(); });
    for (const auto& known : list)
        if (known.lock() == wrapper)
            return;
    // Oldest first, as the collection's walk would meet them.
    const auto at = std::find_if(list.begin(), list.end(), [&](const auto& weak) {
        const auto other = weak.lock();
        return other && m_wrapperOrder[other.get()] > order;
    });
    list.insert(at, wrapper);
}

// Finds the oldest wrapper that answers to a name. The index is only a first pick, since entries
// can outlast a removed part or wrapper. So a candidate must be alive, still have its creation
// number and confirm the name itself. A name that was not indexed is not found, even if a wrapper
// would answer to it.
std::shared_ptr<ControlWrapper> Visualization::MyWrapper(const std::string& p_strName) const {
    const auto it = m_wrapperByName.find(p_strName);
    if (it == m_wrapperByName.end())
        return nullptr;
    for (const auto& weak : it->second) {
        auto wrapper = weak.lock();
        if (wrapper && m_wrapperOrder.contains(wrapper.get()) && wrapper->MyWrapper(p_strName))
            return wrapper;
    }
    return nullptr;
}

void Visualization::ResetAllSelections() {
    for (const auto& wrapper : *Wrappers())
        wrapper->ResetSelection();
}

void Visualization::m_objEventHandler_PrepareData(std::shared_ptr<ControlWrapper>& wrapper, const std::string& name) {
    PrepareSingleData.raise(wrapper, name);
}

// The clicked wrapper keeps its selection and the others lose theirs before ControlClick is
// raised, so the host's handlers meet the tidied state. Selecting the clicked control is not done
// here.
void Visualization::m_objEventHandler_Click(const std::string& sourceName) {
    for (const auto& wrapper : *Wrappers())
        if (!wrapper->MyWrapper(sourceName))
            wrapper->ResetSelection();
    ControlClick.raise(sourceName);
}

// In edit mode values are not validated, so the host hears nothing.
void Visualization::m_objEventHandler_Validate(const std::shared_ptr<ControlWrapper>& wrapper,
                                               const std::string& name, com::Variant& value) {
    if (m_bEditMode)
        return;
    ValidateSingleData.raise(wrapper, name, value);
}

// Carries a slider's value to the parameters in run mode. Slider and parameter belong together
// when their tags are equal: a slider at 40 sets each text box with its tag to 40, and each raises
// its own validation.
void Visualization::m_objEventHandler_Scroll(const std::shared_ptr<ui::Control>& source) {
    if (m_bEditMode)
        return;
    const auto slider = std::dynamic_pointer_cast<ui::Slider>(source);
    if (!slider)
        return;
    const com::Variant value(slider->value());
    // Every parameter bound to the slider's variable shows the value, not only the first.
    for (const auto& wrapper : *Wrappers())
        if (wrapper->ControlType() == aTextBoxControl && wrapper->Control()->tag() == slider->tag())
            wrapper->NewValueFromSlider(value);
}

// A click on the background is reported under the screen's own key. Here the selections are reset
// after the event, so during ControlClick the handlers still find them in place.
void Visualization::ContainerFrame_Click() {
    ControlClick.raise(m_strKey);
    ResetAllSelections();
}

// The table by which callers reach the members by name. It is built on the first call and then
// shared by all instances, so the entries get the instance as an argument and must not capture
// one. They convert between variants and the member's own types.
const com::DispatchTable& Visualization::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<Visualization> t;
        t.property(
            "EditMode", [](Visualization& v) { return com::Variant(v.EditMode()); },
            [](Visualization& v, const com::Variant& value) { v.setEditMode(com::CBool(value)); });
        t.property(
            "Key", [](Visualization& v) { return com::Variant(v.Key()); },
            [](Visualization& v, const com::Variant& value) { v.setKey(com::CStr(value)); });
        t.property(
            "Title", [](Visualization& v) { return com::Variant(v.Title()); },
            [](Visualization& v, const com::Variant& value) { v.setTitle(com::CStr(value)); });
        t.property(
            "HelpPath", [](Visualization& v) { return com::Variant(v.HelpPath()); },
            [](Visualization& v, const com::Variant& value) { v.setHelpPath(com::CStr(value)); });
        // The two enumerations travel as whole numbers, cast on the way in and out.
        t.property(
            "UserLevel", [](Visualization& v) { return com::Variant(static_cast<int32_t>(v.UserLevel())); },
            [](Visualization& v, const com::Variant& value) {
                v.setUserLevel(static_cast<ScreenPlan::Fdt_userLevel>(com::CLng(value)));
            });
        t.property(
            "OperatingMode", [](Visualization& v) { return com::Variant(static_cast<int32_t>(v.OperatingMode())); },
            [](Visualization& v, const com::Variant& value) {
                v.setOperatingMode(static_cast<ScreenPlan::Fdt_operatingMode>(com::CLng(value)));
            });
        // Without a second function a property can only be read.
        t.property("absoluteWidth", [](Visualization& v) { return com::Variant(v.absoluteWidth()); });
        t.property("absoluteHeight", [](Visualization& v) { return com::Variant(v.absoluteHeight()); });
        t.method("Show", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            v.Show();
            return com::Variant();
        });
        t.method("ResetAllSelections", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            v.ResetAllSelections();
            return com::Variant();
        });
        t.method("ResetRelativePositionOfControls", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            v.ResetRelativePositionOfControls();
            return com::Variant();
        });
        t.method("ChangedZOrder", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            v.ChangedZOrder();
            return com::Variant();
        });
        t.method("newObject", [](Visualization& v, std::vector<com::Variant>& args) {
            // The count is checked before the arguments are indexed; the three are the name, the
            // container and the kind as a number.
            com::DispatchTable::checkArgs(args, 3, 3);
            return com::Variant(v.newObject(com::CStr(args[0]), args[1],
                                            static_cast<ControlType>(com::CLng(args[2]))));
        });
        t.method("RemoveObject", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            v.RemoveObject(com::CStr(args[0]));
            return com::Variant();
        });
        t.method("Error", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            v.Error(com::CStr(args[0]));
            return com::Variant();
        });
        t.method("SelectControl", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            v.SelectControl(com::CStr(args[0]));
            return com::Variant();
        });
        t.method("MoveControl", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            v.MoveControl(com::CInt(args[0]));
            return com::Variant();
        });
        t.method("NewPositioning", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            v.NewPositioning();
            return com::Variant();
        });
        t.method("ShowPosition", [](Visualization& v, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 2, 2);
            v.ShowPosition(com::CSng(args[0]), com::CSng(args[1]));
            return com::Variant();
        });
        // Members of the base control become reachable through the same table, so callers need not
        // know which class provides them.
        t.inherit(ui::UserControl::memberTable());
        return t;
    }();
    return table;
}

} // namespace ScreenPlayer
