#include "ui/UserInput.h"

#include "ui/Control.h"
#include "ui/DataObject.h"
#include "ui/Node.h"
#include "ui/OleDropTarget.h"
#include "ui/TreeView.h"
#include "ui/UserControl.h"

#include "com/Strings.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ui {

namespace {

// Only a control with an area on the page gets mouse events (not a menu or a timer).
bool takesMouse(const Control& control) { return control.reachable() && control.hasMembers(Control::HasLayout); }

// The control that has the focus in the control's window, when input still reaches it.
std::shared_ptr<Control> focusedTarget(Control& control) {
    auto owner = control.page();
    if (!owner)
        return nullptr;
    auto target = owner->root().focusedControl();
    return target && target->reachable() ? target : nullptr;
}

// The ANSI code of one character, as the toolkit's KeyPress carries it; none for a character
// without one (it would come back from its ANSI byte as another), which no text box can hold.
std::optional<int16_t> ansiCode(std::string_view character) {
    const auto ansi = com::utf8ToAnsi(character);
    if (com::ansiToUtf8(ansi) != character)
        return std::nullopt;
    return ansi.empty() ? int16_t{0} : static_cast<int16_t>(static_cast<unsigned char>(ansi[0]));
}

// The release point of the drag gesture under way; the user-interface thread is the only user.
struct PendingDrop {
    std::weak_ptr<Control> target;
    float x = 0;
    float y = 0;
    bool taken = false;
};

std::optional<PendingDrop>& pendingDrop() {
    static std::optional<PendingDrop> drop;
    return drop;
}

// Ends the gesture also when a handler raises.
class GestureScope {
public:
    explicit GestureScope(PendingDrop drop) { pendingDrop() = std::move(drop); }
    ~GestureScope() { pendingDrop().reset(); }
    GestureScope(const GestureScope&) = delete;
    GestureScope& operator=(const GestureScope&) = delete;
};

// The points of the OLE drag gesture under way and the effect its drag ended with; the
// user-interface thread is the only user.
struct PendingOleDrag {
    std::vector<UserInput::DropPoint> points;
    int16_t shift = 0;
    bool taken = false;
    int32_t effect = OleDropTarget::kDropEffectNone;
};

std::optional<PendingOleDrag>& pendingOleDrag() {
    static std::optional<PendingOleDrag> drag;
    return drag;
}

// Ends the gesture also when a handler raises.
class OleGestureScope {
public:
    explicit OleGestureScope(PendingOleDrag drag) { pendingOleDrag() = std::move(drag); }
    ~OleGestureScope() { pendingOleDrag().reset(); }
    OleGestureScope(const OleGestureScope&) = delete;
    OleGestureScope& operator=(const OleGestureScope&) = delete;
};

// The control that a press captured the mouse for; the user-interface thread is the only user.
std::weak_ptr<Control>& capturedControl() {
    static std::weak_ptr<Control> captured;
    return captured;
}

// Twips of one unit of the control's mouse coordinates.
float unitTwips(const Control& control) {
    const auto* surface = dynamic_cast<const UserControl*>(&control);
    return surface ? surface->scaleUnitTwips() : 1.0f;
}

struct ScreenPoint {
    float x;
    float y;
};

// The control's top left in twips from the top left of its window.
ScreenPoint originOf(const Control& control) {
    ScreenPoint origin{control.left(), control.top()};
    for (auto c = control.container(); c; c = c->container()) {
        origin.x += c->left();
        origin.y += c->top();
    }
    return origin;
}

ScreenPoint toScreen(const Control& control, float x, float y) {
    const auto origin = originOf(control);
    const float unit = unitTwips(control);
    return {origin.x + x * unit, origin.y + y * unit};
}

ScreenPoint fromScreen(const Control& control, ScreenPoint point) {
    const auto origin = originOf(control);
    const float unit = unitTwips(control);
    return {(point.x - origin.x) / unit, (point.y - origin.y) / unit};
}

// Where the mouse events of a move or release over the control go: the captured control, at the
// same screen point, or the control itself.
std::shared_ptr<Control> mouseTarget(std::shared_ptr<Control> control, float& x, float& y) {
    auto captured = capturedControl().lock();
    if (!captured || captured == control)
        return control;
    const auto at = fromScreen(*captured, toScreen(*control, x, y));
    x = at.x;
    y = at.y;
    return captured;
}

// Containers between the control and its page; deeper controls lie on top of their containers.
int containerDepth(const Control& control) {
    int depth = 0;
    for (auto c = control.container(); c; c = c->container())
        ++depth;
    return depth;
}

bool liesUnder(const Control& control, ScreenPoint point) {
    const auto origin = originOf(control);
    return point.x >= origin.x && point.y >= origin.y && point.x <= origin.x + control.width() &&
           point.y <= origin.y + control.height();
}

// The frontmost reachable control of the surface under the screen point, nothing when none.
std::shared_ptr<Control> controlUnder(const UserControl& surface, ScreenPoint point) {
    std::shared_ptr<Control> best;
    for (const auto& control : surface.Controls()) {
        if (!takesMouse(*control) || !liesUnder(*control, point))
            continue;
        if (!best || containerDepth(*control) > containerDepth(*best) ||
            (containerDepth(*control) == containerDepth(*best) && control->zOrder() > best->zOrder()))
            best = control;
    }
    return best;
}

size_t characterLength(std::string_view text, size_t at) {
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        ++end;
    return end - at;
}

} // namespace

bool UserInput::focus(Control& control) {
    if (!control.reachable() || !control.canTakeFocus())
        return false;
    auto keep = control.self();
    return control.page()->root().focusOn(keep);
}

bool UserInput::reachWithFocus(Control& control) {
    return control.reachable() && (!control.canTakeFocus() || focus(control));
}

bool UserInput::click(Control& control, float x, float y) {
    auto keep = control.self();
    if (!reachWithFocus(control))
        return false;
    if (takesMouse(control)) {
        raiseMouseDown(control, kLeftButton, 0, x, y);
        raiseMouseUp(control, kLeftButton, 0, x, y);
    }
    control.clickedByUser();
    return true;
}

bool UserInput::doubleClick(Control& control, float x, float y) {
    auto keep = control.self();
    if (!click(control, x, y))
        return false;
    // A click handler may have hidden or disabled the control.
    if (!control.reachable())
        return true;
    control.doubleClickedByUser();
    if (takesMouse(control))
        raiseMouseUp(control, kLeftButton, 0, x, y);
    return true;
}

bool UserInput::scroll(Control& control, int32_t position) {
    auto keep = control.self();
    if (!reachWithFocus(control))
        return false;
    control.scrolledByUser(position);
    return true;
}

bool UserInput::pickDate(Control& control, com::Date date) {
    auto keep = control.self();
    if (!reachWithFocus(control))
        return false;
    control.dateChosenByUser(date);
    return true;
}

bool UserInput::type(Control& control, std::string_view text) {
    if (!focus(control))
        return false;
    for (size_t at = 0; at < text.size();) {
        const size_t length = characterLength(text, at);
        auto target = focusedTarget(control);
        if (!target)
            break;
        const auto code = ansiCode(text.substr(at, length));
        at += length;
        // Refused, as the keyboard of a code page without the character refuses it: never
        // typed as a "?" the user did not type.
        if (!code)
            continue;
        int16_t keyAscii = *code;
        target->KeyPress.raise(keyAscii);
        target->keyTypedByUser(keyAscii);
    }
    return true;
}

bool UserInput::paste(Control& control, std::string_view text) {
    if (!focus(control))
        return false;
    if (auto target = focusedTarget(control)) {
        int16_t keyAscii = kCtrlV;
        target->KeyPress.raise(keyAscii);
        if (keyAscii == kCtrlV)
            target->pastedByUser(text);
    }
    return true;
}

bool UserInput::key(Control& control, int16_t keyCode, int16_t shift) {
    auto keep = control.self();
    if (!keyDown(control, keyCode, shift))
        return false;
    keyUp(control, keyCode, shift);
    return true;
}

bool UserInput::keyDown(Control& control, int16_t keyCode, int16_t shift) {
    if (!focus(control))
        return false;
    if (auto target = focusedTarget(control)) {
        int16_t code = keyCode;
        target->KeyDown.raise(code, shift);
    }
    return true;
}

bool UserInput::keyUp(Control& control, int16_t keyCode, int16_t shift) {
    auto target = focusedTarget(control);
    if (!target)
        return false;
    int16_t code = keyCode;
    target->KeyUp.raise(code, shift);
    return true;
}

bool UserInput::mouseDown(Control& control, int16_t button, int16_t shift, float x, float y) {
    if (!takesMouse(control))
        return false;
    auto keep = control.self();
    if (control.canTakeFocus() && !focus(control))
        return false;
    capturedControl() = keep;
    raiseMouseDown(control, button, shift, x, y);
    return true;
}

bool UserInput::mouseMove(Control& control, int16_t button, int16_t shift, float x, float y) {
    auto target = mouseTarget(control.self(), x, y);
    if (!takesMouse(*target))
        return false;
    raiseMouseMove(*target, button, shift, x, y);
    return true;
}

bool UserInput::mouseUp(Control& control, int16_t button, int16_t shift, float x, float y) {
    auto target = mouseTarget(control.self(), x, y);
    capturedControl().reset();
    if (!takesMouse(*target))
        return false;
    raiseMouseUp(*target, button, shift, x, y);
    return true;
}

bool UserInput::mouseDownAt(UserControl& surface, int16_t button, int16_t shift, float x, float y) {
    const auto point = toScreen(surface, x, y);
    std::shared_ptr<Control> target = surface.self();
    // Down through the embedded user controls that lie under the point.
    for (auto* inner = &surface; inner;) {
        auto under = controlUnder(*inner, point);
        if (!under)
            break;
        target = under;
        inner = dynamic_cast<UserControl*>(under.get());
    }
    const auto at = fromScreen(*target, point);
    return mouseDown(*target, button, shift, at.x, at.y);
}

std::shared_ptr<Control> UserInput::mouseCapture() { return capturedControl().lock(); }

void UserInput::raiseMouseDown(Control& control, int16_t button, int16_t shift, float x, float y) {
    control.mousePressedByUser(button, shift, x, y);
    control.MouseDown.raise(button, shift, x, y);
}

void UserInput::raiseMouseMove(Control& control, int16_t button, int16_t shift, float x, float y) {
    control.mouseMovedByUser(button, shift, x, y);
    control.MouseMove.raise(button, shift, x, y);
}

void UserInput::raiseMouseUp(Control& control, int16_t button, int16_t shift, float x, float y) {
    control.mouseReleasedByUser(button, shift, x, y);
    control.MouseUp.raise(button, shift, x, y);
}

bool UserInput::dragDrop(Control& source, float sx, float sy, Control& target, float tx, float ty, int16_t shift) {
    auto keep = source.self();
    if (auto stale = Control::draggedControl())
        stale->Drag(Control::kDragCancel);
    if (!mouseDown(source, kLeftButton, shift, sx, sy))
        return false;
    // A manual drag begun in the MouseDown handler (by the source or a control standing in for it).
    if (auto dragged = Control::draggedControl()) {
        auto keepTarget = target.self();
        if (takesMouse(target)) {
            target.DragOver.raise(dragged, tx, ty, 0);
            if (dragged->dragging())
                target.DragDrop.raise(dragged, tx, ty);
        }
        // The toolkit ends a manual drag when the button comes up, whatever the handlers did.
        dragged->Drag(Control::kDragEnd);
        capturedControl().reset();
        return true;
    }
    const GestureScope gesture(PendingDrop{target.self(), tx, ty});
    mouseMove(source, kLeftButton, shift, sx, sy);
    if (!pendingDrop()->taken)
        mouseUp(source, kLeftButton, shift, sx, sy);
    // A drop inside the drag ended the gesture with the button up.
    capturedControl().reset();
    return true;
}

namespace {

// The target's drop events, when it takes drops and input reaches it.
OleDropTarget* oleTarget(Control& target) {
    auto* drops = dynamic_cast<OleDropTarget*>(&target);
    if (!drops || drops->oleDropMode() != OleDropTarget::kOleDropManual || !takesMouse(target))
        return nullptr;
    return drops;
}

std::shared_ptr<DataObject> textData(std::string_view text) {
    auto data = std::make_shared<DataObject>();
    data->SetData(com::Variant(std::string(text)));
    return data;
}

} // namespace

int32_t UserInput::oleDragOver(Control& target, std::string_view text, float x, float y) {
    auto keep = target.self();
    auto* drops = oleTarget(target);
    if (!drops)
        return OleDropTarget::kDropEffectNone;
    // What the other window offers: a copy of its item.
    int32_t effect = OleDropTarget::kDropEffectCopy;
    drops->OLEDragOver.raise(textData(text), effect, kLeftButton, 0, x, y, 0);
    return effect;
}

bool UserInput::oleDrop(Control& target, std::string_view text, float x, float y) {
    auto keep = target.self();
    int32_t effect = oleDragOver(target, text, x, y);
    auto* drops = oleTarget(target);
    if (!drops || effect == OleDropTarget::kDropEffectNone)
        return false;
    drops->OLEDragDrop.raise(textData(text), effect, kLeftButton, 0, x, y);
    return true;
}

int32_t UserInput::oleDrag(Control& source, float x, float y, std::vector<DropPoint> points, int16_t shift) {
    auto keep = source.self();
    const OleGestureScope gesture(PendingOleDrag{std::move(points), shift});
    if (!mouseDown(source, kLeftButton, shift, x, y))
        return OleDropTarget::kDropEffectNone;
    if (!pendingOleDrag()->taken)
        mouseMove(source, kLeftButton, shift, x, y);
    // A modal drag ends with the button up and no MouseUp for the source.
    if (!pendingOleDrag()->taken)
        mouseUp(source, kLeftButton, shift, x, y);
    capturedControl().reset();
    return pendingOleDrag()->effect;
}

int32_t UserInput::carryOleDrag(const std::shared_ptr<DataObject>& data, int32_t allowed) {
    auto& gesture = pendingOleDrag();
    if (!gesture || gesture->taken)
        return OleDropTarget::kDropEffectNone;
    gesture->taken = true;
    if (allowed == OleDropTarget::kDropEffectNone)
        return OleDropTarget::kDropEffectNone;
    // Handlers may end the gesture (a nested drag); the walk keeps its own copy.
    const auto points = gesture->points;
    const int16_t shift = gesture->shift;
    std::shared_ptr<Control> over;
    DropPoint last{};
    int32_t effect = OleDropTarget::kDropEffectNone;
    const auto leave = [&] {
        if (auto* drops = over ? oleTarget(*over) : nullptr) {
            int32_t none = allowed;
            drops->OLEDragOver.raise(data, none, kLeftButton, shift, last.x, last.y, 1);
        }
        over.reset();
    };
    for (const auto& point : points) {
        auto* drops = point.target ? oleTarget(*point.target) : nullptr;
        if (over && over != point.target)
            leave();
        effect = OleDropTarget::kDropEffectNone;
        if (!drops)
            continue;
        const int16_t state = over ? 2 : 0;
        over = point.target;
        last = point;
        effect = allowed;
        drops->OLEDragOver.raise(data, effect, kLeftButton, shift, point.x, point.y, state);
        effect &= allowed;
    }
    auto* drops = over ? oleTarget(*over) : nullptr;
    if (!drops || effect == OleDropTarget::kDropEffectNone) {
        leave();
        effect = OleDropTarget::kDropEffectNone;
    } else {
        drops->OLEDragDrop.raise(data, effect, kLeftButton, shift, last.x, last.y);
    }
    if (auto& still = pendingOleDrag())
        still->effect = effect;
    return effect;
}

bool UserInput::resize(Control& control, float width, float height) {
    if (!control.sizingBorder() || !takesMouse(control))
        return false;
    auto keep = control.self();
    control.setBounds(control.left(), control.top(), width, height);
    return true;
}

bool UserInput::dragLeftEdge(Control& control, float left) {
    if (!control.sizingBorder() || !takesMouse(control))
        return false;
    auto keep = control.self();
    const float right = control.left() + control.width();
    control.setBounds(left, control.top(), std::max(0.0f, right - left), control.height());
    return true;
}

bool UserInput::editLabel(TreeView& tree, std::string_view text) {
    auto keep = static_cast<Control&>(tree).self();
    const auto node = tree.selectedItem();
    if (!node || !reachWithFocus(tree))
        return false;
    int16_t cancel = 0;
    tree.BeforeLabelEdit.raise(cancel);
    if (cancel != 0)
        return false;
    std::string newText(text);
    tree.AfterLabelEdit.raise(cancel, newText);
    if (cancel != 0)
        return false;
    node->setText(std::move(newText));
    return true;
}

std::optional<UserInput::DropPoint> UserInput::takeDropPoint() {
    auto& drop = pendingDrop();
    if (!drop || drop->taken)
        return std::nullopt;
    drop->taken = true;
    auto target = drop->target.lock();
    if (!target || !takesMouse(*target))
        return std::nullopt;
    return DropPoint{std::move(target), drop->x, drop->y};
}

} // namespace ui
