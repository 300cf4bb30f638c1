// Edit mode: selection, key moves, the resize watch, dragging controls and drops from the tool box.
#include "ScreenPlayer/Visualization.h"

#include "ScreenPlayer/ControlHandler.h"
#include "ScreenPlayer/ControlWrapper.h"
#include "ScreenPlayer/ScreenPlayerAPIs.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "ui/DataObject.h"
#include "ui/Frame.h"
#include "ui/HScrollBar.h"
#include "ui/Image.h"
#include "ui/Picture.h"
#include "ui/Screen.h"
#include "ui/Timer.h"
#include "ui/VScrollBar.h"

#include <array>
#include <cmath>
#include <string_view>

namespace ScreenPlayer {

namespace {

constexpr int32_t kResizeInterval = 1000;
constexpr int kDragCursorPixels = 32;

// Compared as exact, case-sensitive text with the dragged data, so "Textbox" is not accepted. The
// array size has to follow the list: a size left too large fills up with empty entries, and an
// empty drag text would then match.
constexpr std::array<std::string_view, 8> kVisualizationEditPaletteItems{"TextBox", "CommandButton", "PictureBox", "Slider",
                                                        "CheckBox", "Frame",         "TabStrip",   "Label"};

// Also false for a null pointer, because the cast of null yields null.
bool isFrameControl(const std::shared_ptr<ui::Control>& control) {
    return dynamic_cast<const ui::Frame*>(control.get()) != nullptr;
}

// A bar's value for a twip position, in the bar's units; a value the bar refuses leaves it.
void scrollTo(ui::ScrollBar& bar, double twips, long unit) {
    // The unit keeps large positions inside the 16-bit bar value: 50000 twips at unit 2 becomes
    // 25000, where unit 1 would exceed 32767. Dividing as double and rounding picks the nearest
    // step instead of cutting off.
    com::trap([&] { bar.setValue(static_cast<int16_t>(std::nearbyint(twips / unit))); });
}

} // namespace

// Needs the relay, timer, image and container frame to exist already, and the object to be held by
// a shared_ptr, since shared_from_this fails otherwise; a constructor therefore cannot call it.
void Visualization::connectEditHandlers() {
    m_resizeTimer->setInterval(kResizeInterval);
    m_image1->setPicture(ui::Picture::embedded("DragCursor", kDragCursorPixels, kDragCursorPixels));
    m_containerFrame->setOleDropMode(ui::OleDropTarget::kOleDropManual);
    // The handlers hold the screen weakly because the screen owns the objects that store them; a
    // strong capture would be a cycle that keeps the screen alive. Each handler locks first and
    // does nothing once the screen is gone.
    const std::weak_ptr<Visualization> weak = std::static_pointer_cast<Visualization>(shared_from_this());
    auto& relay = *m_objEventHandler;
    m_connections.push_back(relay.MouseDown.connect(
        [weak](const auto& wrapper, const auto& source, float x, float y, ControlType kind) {
            if (auto self = weak.lock())
                self->m_objEventHandler_MouseDown(wrapper, source, x, y, kind);
        }));
    m_connections.push_back(relay.DragOver.connect([weak](const auto& source, const auto& dest, float x, float y) {
        if (auto self = weak.lock())
            self->ForwardDragOver(source, dest, x, y);
    }));
    m_connections.push_back(relay.DragDrop.connect(
        [weak](const std::string& key, const auto& source, const auto& target, float x, float y) {
            if (auto self = weak.lock())
                self->dropControl(key, source, target, x, y);
        }));
    m_connections.push_back(relay.OLEDragOver.connect([weak](const auto& dest, float x, float y) {
        if (auto self = weak.lock())
            self->ReportPointerPosition(dest, x, y);
    }));
    m_connections.push_back(
        relay.OLEDragDrop.connect([weak](const std::string& control, float x, float y, const std::string& parentKey) {
            if (auto self = weak.lock())
                self->newControl(control, x, y, parentKey);
        }));
    m_connections.push_back(
        m_containerFrame->DragOver.connect([weak](const std::shared_ptr<ui::Control>& source, float x, float y, int16_t) {
            if (auto self = weak.lock())
                self->ForwardDragOver(source, self->m_containerFrame, x, y);
        }));
    // A drop on the bare container frame counts as a drop on the screen itself, so the screen's
    // own key is passed as the container key; drops arriving through the relay bring their own
    // key.
    m_connections.push_back(
        m_containerFrame->DragDrop.connect([weak](const std::shared_ptr<ui::Control>& source, float x, float y) {
            if (auto self = weak.lock())
                self->dropControl(self->m_strKey, source, self->m_containerFrame, x, y);
        }));
    m_connections.push_back(m_containerFrame->OLEDragOver.connect(
        [weak](const auto& data, int32_t& effect, int16_t, int16_t, float x, float y, int16_t) {
            if (auto self = weak.lock())
                self->ContainerFrame_OLEDragOver(*data, effect, x, y);
        }));
    m_connections.push_back(
        m_containerFrame->OLEDragDrop.connect([weak](const auto& data, int32_t&, int16_t, int16_t, float x, float y) {
            if (auto self = weak.lock())
                self->ContainerFrame_OLEDragDrop(*data, x, y);
        }));
    m_connections.push_back(m_resizeTimer->Tick.connect([weak] {
        if (auto self = weak.lock())
            self->ResizeTimer_Timer();
    }));
}

void Visualization::setEditMode(bool editMode) {
    m_bEditMode = editMode;
    m_resizeTimer->setEnabled(editMode);
}

// When several wrappers are selected, the earliest in the collection wins; null means no
// selection, and callers have to test for it.
std::shared_ptr<ControlWrapper> Visualization::firstSelected() const {
    for (const auto& wrapper : *m_colWrappers)
        if (wrapper->Selected())
            return wrapper;
    return nullptr;
}

void Visualization::SelectControl(const std::string& p_strName) {
    std::shared_ptr<ControlWrapper> chosen;
    for (const auto& wrapper : *Wrappers()) {
        if (wrapper->MyWrapper(p_strName))
            chosen = wrapper;
        else
            com::trap([&] { wrapper->ResetSelection(); });
    }
    // The loop has already reset every wrapper that does not answer to the name, so an unknown
    // name ends with the selection cleared and the bars untouched.
    if (!chosen)
        return;
    com::trap([&] { chosen->SetSelection(p_strName); });
    const auto c = chosen->Control();
    if (!c)
        return;
    // Below the view: its top to the top of the view, or the bar's end; above it: its top.
    const auto intoView = [](ui::ScrollBar& bar, long unit, float start, float extent, float view) {
        // Bar values are turned back into twips before comparing. With a view of 3000 at position
        // 0, a control at 4000 that is 500 tall ends at 4500, so the bar goes to 4000, or to its
        // maximum if that is smaller.
        const double value = static_cast<double>(bar.value()) * unit;
        const double max = static_cast<double>(bar.max()) * unit;
        if (start + extent > value + view)
            scrollTo(bar, start < max ? start : max, unit);
        // Reads the bar again instead of using the earlier value, because the step above may just
        // have moved it.
        if (start < static_cast<double>(bar.value()) * unit)
            scrollTo(bar, start > 0 ? start : 0, unit);
    };
    com::trap([&] { intoView(*m_vScroll, m_vScrollUnit, c->top(), c->height(), height()); });
    com::trap([&] { intoView(*m_hScroll, m_hScrollUnit, c->left(), c->width(), width()); });
}

// The order matters: stacking and layout come first, then the scroll offset, and only then are
// positions read to scroll to the selection. Each step is trapped separately, so a failure in one
// does not stop the rest.
void Visualization::NewPositioning() {
    com::trap([&] { ChangedZOrder(); });
    com::trap([&] { Show(); });
    com::trap([&] { ApplyScrollOffset(); });
    std::shared_ptr<ControlWrapper> selected;
    com::trap([&] { selected = firstSelected(); });
    if (selected) {
        com::trap([&] {
            const auto c = selected->Control();
            const auto container = c->container();
            // Only a control directly in the container frame or in a tab strip's frame is scrolled
            // to. This return leaves just the lambda, so the control type test further down still
            // runs.
            if (container->name() != kContainerFrame && container->tag() != ControlWrapper::kTabStripFrameTag)
                return;
            const float sb = ScreenPlayerAPIs::ScrollBarSize();
            // Scrolls just far enough to show the far edge plus the width of a scroll bar. With a
            // view of 6000 at 0, a control from 5500 to 6500 and a bar size of 250, 6000 is less
            // than 6750, so the new position is 750.
            if (static_cast<float>(m_hScroll->value() * m_hScrollUnit) + width() < c->left() + c->width() + sb)
                scrollTo(*m_hScroll, c->left() + c->width() - width() + sb, m_hScrollUnit);
            if (static_cast<float>(m_vScroll->value() * m_vScrollUnit) + height() < c->top() + c->height() + sb)
                scrollTo(*m_vScroll, c->top() + c->height() - height() + sb, m_vScrollUnit);
        });
        // Other kinds keep the position reached above; a selected tab strip goes on to the reset
        // to 0, just as when nothing is selected.
        if (selected->ControlType() != aTabStripControl)
            return;
    }
    com::trap([&] { m_hScroll->setValue(0); });
    com::trap([&] { m_vScroll->setValue(0); });
}

void Visualization::MoveControl(int16_t KeyCode) {
    const auto selected = firstSelected();
    if (!selected)
        return;
    selected->Move(0, 0, KeyCode);
    NewPositioning();
}

// For a control that is not a frame, the point is shifted by the control's corner into its
// container's coordinates: (100, 50) in a text box at (1200, 300) is reported as (1300, 350). If
// that container is no frame either, its corner is added too.
void Visualization::ReportPointerPosition(std::shared_ptr<ui::Control> obj, float X, float Y) {
    if (!isFrameControl(obj)) {
        X += obj->left();
        Y += obj->top();
        obj = obj->container();
    }
    if (isFrameControl(obj))
        MousePosition.raise(X, Y);
    else
        MousePosition.raise(X + obj->left(), Y + obj->top());
}

void Visualization::ResizeTimer_Timer() {
    com::trap([&] {
        const auto selected = firstSelected();
        if (!selected)
            return;
        const auto c = selected->Control();
        const auto remembered = m_objResizeControl.lock();
        // A control that is newly selected, or whose predecessor has been destroyed, is only
        // remembered on this tick; its size is first compared on the next one.
        if (!remembered || remembered->name() != c->name()) {
            m_objResizeControl = c;
            return;
        }
        if (c->width() == static_cast<float>(m_lResizeWidth) && c->height() == static_cast<float>(m_lResizeHeight))
            return;
        // The new size is stored before the event is raised, so a listener that throws does not
        // cause the same change to be reported again.
        m_lResizeHeight = static_cast<int32_t>(std::nearbyint(c->height()));
        m_lResizeWidth = static_cast<int32_t>(std::nearbyint(c->width()));
        ControlResize.raise();
    });
}

// Works in edit mode only. The first press selects, a press on an already selected control also
// starts a drag, and both end by raising ControlClick.
void Visualization::m_objEventHandler_MouseDown(const std::shared_ptr<ControlWrapper>& wrapper,
                                                const std::shared_ptr<ui::Control>& source, float x, float y,
                                                ControlType sourceControlType) {
    if (!m_bEditMode)
        return;
    for (const auto& other : *Wrappers()) {
        if (other->MyWrapper(source->name()))
            continue;
        other->ResetSelection();
        if (const auto c = other->Control())
            c->setMousePointer(ui::Screen::kPointerDefault);
    }
    // Has to be read before SetSelection, which would otherwise make every first press look like a
    // second one and start a drag.
    const bool wasSelected = wrapper->Selected();
    wrapper->SetSelection(source->name());
    // The second press on the selected control drags it.
    if (wasSelected) {
        source->setMousePointer(ui::Screen::kPointerCustom);
        source->setMouseIcon(m_image1->picture());
        wrapper->StartDragDrop(source, x, y, sourceControlType);
    }
    ControlClick.raise(source->name());
}

void Visualization::ForwardDragOver(const std::shared_ptr<ui::Control>& Source, const std::shared_ptr<ui::Control>& Dest,
                                    float X, float Y) {
    if (const auto wrapper = MyWrapper(Source->name()))
        wrapper->DragOver(Source, Dest, X, Y);
}

void Visualization::dropControl(const std::string& containerKey, const std::shared_ptr<ui::Control>& source,
                                const std::shared_ptr<ui::Control>& target, float x, float y) {
    const auto wrapper = MyWrapper(source->name());
    if (!wrapper)
        return;
    wrapper->StopDragDrop(source, target, x, y);
    // Tested only after StopDragDrop has handled the drop; an ignored drop causes neither a new
    // layout nor a ControlMove event.
    if (wrapper->m_bDropIgnored)
        return;
    NewPositioning();
    ControlMove.raise(wrapper->Key(), containerKey);
}

void Visualization::ContainerFrame_OLEDragOver(const ui::DataObject& data, int32_t& effect, float x, float y) {
    // Refusal is the starting value, so each early return below leaves the drop refused; only a
    // palette match changes it to copy.
    effect = ui::OleDropTarget::kDropEffectNone;
    if (!ambientUserMode())
        return;
    std::string text;
    // A true result from trap means that reading the text failed, for instance because the data
    // has no text format.
    if (com::trap([&] { text = com::CStr(data.GetData(ui::DataObject::kFormatText)); }))
        return;
    for (const auto item : kVisualizationEditPaletteItems)
        if (text == item) {
            effect = ui::OleDropTarget::kDropEffectCopy;
            ReportPointerPosition(m_containerFrame, x, y);
            return;
        }
}

void Visualization::ContainerFrame_OLEDragDrop(const ui::DataObject& data, float x, float y) {
    com::trap([&] { newControl(com::CStr(data.GetData(ui::DataObject::kFormatText)), x, y, m_strKey); });
}

// Listeners of ControlNew run first, so whatever they add to the screen is already there when the
// layout is redone.
void Visualization::newControl(const std::string& control, float x, float y, const std::string& parentKey) {
    ControlNew.raise(control, x, y, parentKey);
    NewPositioning();
}

} // namespace ScreenPlayer
