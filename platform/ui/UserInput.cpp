#include "ui/UserInput.h"

#include "ui/Control.h"
#include "ui/UserControl.h"

#include "com/Strings.h"

#include <string>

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

// The ANSI code of one character, as the toolkit's KeyPress carries it; "?" for one without.
int16_t ansiCode(std::string_view character) {
    const auto ansi = com::utf8ToAnsi(character);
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
        int16_t keyAscii = ansiCode(text.substr(at, length));
        target->KeyPress.raise(keyAscii);
        target->keyTypedByUser(keyAscii);
        at += length;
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
    if (!focus(control))
        return false;
    if (auto target = focusedTarget(control)) {
        int16_t code = keyCode;
        target->KeyDown.raise(code, shift);
        code = keyCode;
        target->KeyUp.raise(code, shift);
    }
    return true;
}

bool UserInput::mouseDown(Control& control, int16_t button, int16_t shift, float x, float y) {
    if (!takesMouse(control))
        return false;
    auto keep = control.self();
    if (control.canTakeFocus() && !focus(control))
        return false;
    raiseMouseDown(control, button, shift, x, y);
    return true;
}

bool UserInput::mouseMove(Control& control, int16_t button, int16_t shift, float x, float y) {
    if (!takesMouse(control))
        return false;
    auto keep = control.self();
    raiseMouseMove(control, button, shift, x, y);
    return true;
}

bool UserInput::mouseUp(Control& control, int16_t button, int16_t shift, float x, float y) {
    if (!takesMouse(control))
        return false;
    auto keep = control.self();
    raiseMouseUp(control, button, shift, x, y);
    return true;
}

void UserInput::raiseMouseDown(Control& control, int16_t button, int16_t shift, float x, float y) {
    control.mousePressedByUser(button, shift, x, y);
    control.MouseDown.raise(button, shift, x, y);
}

void UserInput::raiseMouseMove(Control& control, int16_t button, int16_t shift, float x, float y) {
    control.mouseMovedByUser(button, shift, x, y);
    control.MouseMove.raise(button, shift, x, y);
}

void UserInput::raiseMouseUp(Control& control, int16_t button, int16_t shift, float x, float y) {
    control.mouseMovedByUser(button, shift, x, y);
    control.MouseUp.raise(button, shift, x, y);
}

bool UserInput::dragDrop(Control& source, float sx, float sy, Control& target, float tx, float ty, int16_t shift) {
    auto keep = source.self();
    if (!mouseDown(source, kLeftButton, shift, sx, sy))
        return false;
    const GestureScope gesture(PendingDrop{target.self(), tx, ty});
    mouseMove(source, kLeftButton, shift, sx, sy);
    if (!pendingDrop()->taken)
        mouseUp(source, kLeftButton, shift, sx, sy);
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
