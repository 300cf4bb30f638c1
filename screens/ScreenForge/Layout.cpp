/*
 * Keeps one screen current in the pane and turns its events into calls on the host. A screen is
 * added hidden and becomes current through NewVisualization or setVisualization; both end in
 * listen, which swaps the event connections kept in m_events. m_objVisualization is the state that
 * the resize handler, the switching methods and listen share. A pane has to come from create,
 * because its handlers are built on shared_from_this.
 */
#include "ScreenForge/Layout.h"

#include "ScreenForge/ILayoutHost.h"

#include "ScreenPlayer/Visualization.h"

#include "common/Localization.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "ui/Colors.h"

#include <array>
#include <utility>

namespace ScreenForge {
namespace {

struct DroppedKind {
    const char* text;
    ObjectType type;
};

// nodeTypeOf compares these texts whole and case-sensitively. A new entry needs the array size
// raised with it; a size larger than the list would leave a null text for that comparison.
constexpr std::array<DroppedKind, 8> kDroppedKinds{{
    {"CommandButton", ObjectType::aSequence},
    {"TextBox", ObjectType::aParameter},
    {"CheckBox", ObjectType::aCyclicOption},
    {"Frame", ObjectType::aFrame},
    {"Slider", ObjectType::aSlider},
    {"PictureBox", ObjectType::aPictureBox},
    {"TabStrip", ObjectType::aTabStrip},
    {"Label", ObjectType::aLabel},
}};

// A key of the designer's list of device functions, dropped on a designed button.
constexpr std::string_view kLayoutListKeyPrefix = "CL ";

} // namespace

// The resize handler is connected here and not in the constructor: shared_from_this works only
// once a shared_ptr owns the object.
std::shared_ptr<Layout> Layout::create() {
    std::shared_ptr<Layout> layout(new Layout());
    layout->setBackColor(ui::kColorWindowBackground);
    layout->connectResize();
    return layout;
}

void Layout::connectResize() {
    std::weak_ptr<Layout> weak = std::static_pointer_cast<Layout>(shared_from_this());
    // The handler holds the pane weakly; a strong pointer stored in the pane's own event would
    // keep the pane alive.
    m_resize = Resize.connect([weak] {
        if (auto self = weak.lock(); self && self->m_objVisualization)
            self->fitToPane(*self->m_objVisualization);
    });
}

std::shared_ptr<ILayoutHost> Layout::host() const { return std::dynamic_pointer_cast<ILayoutHost>(Parent()); }

std::shared_ptr<ScreenPlayer::Visualization> Layout::AddVisualization(const std::string& p_strKey,
                                                                      const std::string& p_strName) {
    auto visualization = add<ScreenPlayer::Visualization>(p_strKey);
    // Hidden until NewVisualization shows it, so adding a screen does not disturb the current one.
    visualization->setVisible(false);
    visualization->setKey(p_strKey);
    visualization->setTitle(p_strName);
    visualization->setUserLevel(ScreenPlan::fdt_planningEngineer);
    visualization->setOperatingMode(ScreenPlan::fdt_online);
    visualization->setEditMode(true);
    visualization->setHelpPath({});
    fitToPane(*visualization);
    return visualization;
}

void Layout::setVisualization(const std::shared_ptr<ScreenPlayer::Visualization>& visualization) {
    m_objVisualization = visualization;
    listen();
}

// Leaves no screen current. The screen is hidden and taken out of edit mode but stays among the
// pane's controls, so NewVisualization can bring it back.
void Layout::ResetVisualization() {
    if (!m_objVisualization)
        return;
    m_objVisualization->ResetRelativePositionOfControls();
    m_objVisualization->setVisible(false);
    m_objVisualization->setEditMode(false);
    setVisualization(nullptr);
}

void Layout::NewVisualization(const std::shared_ptr<ScreenPlayer::Visualization>& p_objVisualization) {
    com::required(p_objVisualization, "Layout", "No screen to show");
    if (m_objVisualization) {
        // Keys are compared, not objects: the current screen is neither reset nor hidden and shown
        // again.
        if (m_objVisualization->Key() == p_objVisualization->Key())
            return;
        m_objVisualization->ResetRelativePositionOfControls();
        m_objVisualization->setVisible(false);
        m_objVisualization->setEditMode(false);
    }
    setVisualization(p_objVisualization);
    // Needed although AddVisualization sets it already, since a screen that was left earlier had
    // its edit mode switched off.
    m_objVisualization->setEditMode(true);
    m_objVisualization->setVisible(true);
    fitToPane(*m_objVisualization);
}

void Layout::RemoveVisualization(const std::string& p_strKey) {
    // Let go first, so that neither the member nor the event connections still refer to a screen
    // that is being removed.
    if (m_objVisualization && m_objVisualization->Key() == p_strKey)
        setVisualization(nullptr);
    Controls().Remove(p_strKey);
}

void Layout::LoadResStrings() {
    if (auto target = host())
        controls::LocalizeControls(*this, target->ResourceServer(), target->ResourceBase());
}

void Layout::fitToPane(ScreenPlayer::Visualization& visualization) { visualization.Move(0, 0, width(), height()); }

// A command keeps its whole text as name, prefix included: "CL 12" gives aCommand with the name
// "CL 12". "Slider" gives aSlider and an empty name, and "slider" gives None.
ObjectType Layout::nodeTypeOf(const std::string& controlName, std::string& name) {
    name.clear();
    for (const auto& kind : kDroppedKinds)
        if (controlName == kind.text)
            return kind.type;
    if (controlName.starts_with(kLayoutListKeyPrefix)) {
        name = controlName;
        return ObjectType::aCommand;
    }
    return ObjectType::None;
}

std::string Layout::positionText(float X, float Y) { return com::singleToString(X) + " " + com::singleToString(Y); }

// Only the current screen is heard; the host is looked up at each event, since the pane may be
// placed after the screen became current.
void Layout::listen() {
    // Dropping the old connections comes before the null test, so clearing the current screen also
    // silences it.
    m_events.clear();
    if (!m_objVisualization)
        return;
    std::weak_ptr<Layout> weak = std::static_pointer_cast<Layout>(shared_from_this());
    // Gives null when the pane is gone or its parent is no ILayoutHost; the handlers below then
    // drop the event.
    auto hostOf = [weak]() -> std::shared_ptr<ILayoutHost> {
        auto self = weak.lock();
        return self ? self->host() : nullptr;
    };
    auto& v = *m_objVisualization;
    m_events.push_back(v.ControlNew.connect([hostOf](const std::string& controlName, float X, float Y,
                                                     const std::string& parentName) {
        if (auto target = hostOf()) {
            std::string name;
            const ObjectType type = nodeTypeOf(controlName, name);
            target->NewNode(type, name, parentName, X, Y);
        }
    }));
    m_events.push_back(v.ControlClick.connect([hostOf](const std::string& sourceName) {
        if (auto target = hostOf())
            target->ClickControl(sourceName);
    }));
    m_events.push_back(v.ControlMove.connect([hostOf](const std::string& controlName, const std::string& container) {
        if (auto target = hostOf())
            target->MoveNode(controlName, container);
    }));
    m_events.push_back(v.MousePosition.connect([hostOf](float X, float Y) {
        if (auto target = hostOf())
            target->DisplayText(positionText(X, Y));
    }));
    m_events.push_back(v.ControlResize.connect([hostOf] {
        if (auto target = hostOf())
            target->ResizeControl();
    }));
}

} // namespace ScreenForge
