/*
 * Runs the surface that holds controls: it stacks them, numbers their tab indexes, moves the focus
 * among them, records drawing and pops up menus. Two maps mirror the z position and tab index
 * stored in each control, so the methods that change those values must update map and control
 * together. One window has a single focus, kept by the topmost surface; an embedded surface finds
 * its own active control by walking up from there. Drawing calls append to a display list, which
 * Refresh empties before Paint fills it again.
 */
#include "ui/UserControl.h"

#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/Menu.h"
#include "ui/Metrics.h"
#include "ui/PopupMenuSink.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace ui {

namespace {

constexpr Control::Traits kUserControlTraits{Control::HasAll & ~(Control::HasFocus), kColorButtonFace, kColorButtonText};

// Set while it lives, also when a handler raises.
class RaisedFlag {
public:
    explicit RaisedFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~RaisedFlag() { m_flag = false; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

UserControl::UserControl() : Control(kUserControlTraits) {}

UserControl::~UserControl() = default;

std::string UserControl::typeName() const { return "UserControl"; }

bool UserControl::canContain(const Control&) const { return true; }

// A null menu raises the same error as a menu of another page. The items are the menus of this
// page whose container is the given menu, so items of a nested submenu are not passed along.
void UserControl::PopupMenu(const std::shared_ptr<Menu>& menu) {
    if (!menu || menu->page().get() != this)
        com::raise(com::err::InvalidProcedureCall, "PopupMenu");
    std::vector<std::shared_ptr<Menu>> items;
    bool hasItems = false;
    for (const auto& control : m_controls) {
        auto item = std::dynamic_pointer_cast<Menu>(control);
        if (!item || item->container() != menu)
            continue;
        // Hidden items count here too: a menu whose items are all hidden returns quietly at the
        // check below, and only one with no items at all raises.
        hasItems = true;
        if (item->visible())
            items.push_back(std::move(item));
    }
    if (!hasItems)
        com::raise(com::err::InvalidProcedureCall, "PopupMenu");
    auto sink = PopupMenuSink::sink();
    if (!sink || items.empty())
        return;
    auto picked = sink->OnPopupMenu(*menu, items);
    // Only what the menu showed can be clicked, and a line or a greyed item takes no click.
    if (!picked || std::find(items.begin(), items.end(), picked) == items.end())
        return;
    if (picked->enabled() && !picked->isSeparator())
        picked->Click.raise();
}

void UserControl::sizeChanged() { Resize.raise(); }

void UserControl::visibleChanged() {
    if (visible())
        Show.raise();
}

// Example: controls A, B, C, D stand at 1, 2, 3, 4 and D goes to 2. D leaves the map, B and C move
// to 3 and 4, and D takes 2, giving A, D, B, C.
void UserControl::insertBehind(Control& control, int64_t frontZOrder) {
    // The stored position may belong to another control in this map, so the entry is erased only
    // when it points at this very control.
    const auto own = m_zOrdered.find(control.m_zOrder);
    if (own != m_zOrdered.end() && own->second == &control)
        m_zOrdered.erase(own);
    const auto first = m_zOrdered.lower_bound(frontZOrder);
    std::vector<Control*> inFront;
    for (auto it = first; it != m_zOrdered.end(); ++it)
        inFront.push_back(it->second);
    // Map keys can't be changed in place, so the entries are taken out and put back one higher.
    // They go back in ascending order, which makes the end the right hint each time.
    m_zOrdered.erase(first, m_zOrdered.end());
    for (Control* other : inFront)
        m_zOrdered.emplace_hint(m_zOrdered.end(), ++other->m_zOrder, other);
    // The frontmost control may just have moved up by one, so the counter follows; otherwise
    // nextZOrder could hand out a position already held.
    ++m_frontZOrder;
    control.m_zOrder = frontZOrder;
    m_zOrdered.emplace(frontZOrder, &control);
}

// The position must be free: emplace leaves an existing entry alone, and the control would then be
// missing from the map.
void UserControl::restack(Control& control, int64_t zOrder) {
    const auto own = m_zOrdered.find(control.m_zOrder);
    if (own != m_zOrdered.end() && own->second == &control)
        m_zOrdered.erase(own);
    control.m_zOrder = zOrder;
    m_zOrdered.emplace(zOrder, &control);
}

// With 0, 1 and 5 in use the result is 6; gaps are not filled. With 5 and 32767 in use it is still
// 6, and with only 32767 it is 0.
int16_t UserControl::nextTabIndex() const {
    // Past 32767 the next index wraps below 0, so the highest index under it decides.
    for (auto it = m_tabIndexUse.rbegin(); it != m_tabIndexUse.rend(); ++it)
        if (it->first < std::numeric_limits<int16_t>::max())
            return std::max<int16_t>(0, static_cast<int16_t>(it->first + 1));
    return 0;
}

// Reads the control's current tab index, so a change of index needs -1 before it and +1 after it.
// An entry that drops to zero is erased, because nextTabIndex takes each key as an index in use.
void UserControl::countTabIndex(const Control& control, int delta) {
    if (!control.hasMembers(HasLayout))
        return;
    auto& use = m_tabIndexUse[control.m_tabIndex];
    use += delta;
    if (use <= 0)
        m_tabIndexUse.erase(control.m_tabIndex);
}

void UserControl::recountTabIndexes() {
    m_tabIndexUse.clear();
    for (const auto& control : m_controls)
        countTabIndex(*control, 1);
}

// Must run while the control still carries the z position and tab index it had on this page, since
// both are looked up by those values.
void UserControl::forgetOrder(const Control& control) {
    const auto own = m_zOrdered.find(control.m_zOrder);
    if (own != m_zOrdered.end() && own->second == &control)
        m_zOrdered.erase(own);
    countTabIndex(control, -1);
}

const UserControl& UserControl::root() const {
    const UserControl* top = this;
    // Each host owns the user control inside it, so the pointers outlive the walk.
    while (auto host = top->page())
        top = host.get();
    return *top;
}

UserControl& UserControl::root() { return const_cast<UserControl&>(std::as_const(*this).root()); }

// If a text box inside an embedded user control has the focus, the embedded control returns the
// text box, while the outer page returns the embedded control. The walk ends with nothing when it
// passes the top without meeting this page.
std::shared_ptr<Control> UserControl::ActiveControl() const {
    auto control = root().focusedControl();
    while (control) {
        auto owner = control->page();
        if (owner.get() == this)
            return control;
        control = owner;
    }
    return nullptr;
}

// Only later measuring and drawing use the new unit; nothing already in the display list is
// converted here.
void UserControl::setScaleMode(int16_t mode) {
    if (mode != kScaleTwips && mode != kScalePixels)
        com::raise(com::err::InvalidPropertyValue, "UserControl", "ScaleMode takes 1 (twips) or 3 (pixels)");
    m_scaleMode = mode;
}

float UserControl::scaleUnitTwips() const {
    return m_scaleMode == kScalePixels ? static_cast<float>(Metrics::kTwipsPerPixel) : 1.0f;
}

float UserControl::TextWidth(std::string_view text) const {
    return Metrics::textWidth(text, font()->size()) / scaleUnitTwips();
}

float UserControl::TextHeight(std::string_view text) const {
    return Metrics::textHeight(text, font()->size()) / scaleUnitTwips();
}

void UserControl::fillRectangle(float x1, float y1, float x2, float y2, int32_t color) {
    m_displayList.add({DisplayList::Kind::Rectangle, x1, y1, x2, y2, color, {}}, ScaleWidth(), ScaleHeight());
}

void UserControl::drawLine(float x1, float y1, float x2, float y2, int32_t color) {
    m_displayList.add({DisplayList::Kind::Line, x1, y1, x2, y2, color, {}}, ScaleWidth(), ScaleHeight());
}

void UserControl::drawText(float x, float y, std::string text, int32_t color) {
    // Both corners are measured before the text is moved into the display list item.
    const float right = x + TextWidth(text);
    const float bottom = y + TextHeight(text);
    m_displayList.add({DisplayList::Kind::Text, x, y, right, bottom, color, std::move(text)}, ScaleWidth(), ScaleHeight());
}

void UserControl::Refresh() {
    m_displayList.clear();
    Paint.raise();
}

void UserControl::ReadProperties(PropertyBag&) {}

void UserControl::WriteProperties(PropertyBag&) {}

void UserControl::writeTreeRows(std::string& out, std::string_view indent) const {
    for (const auto& item : m_displayList.items()) {
        out += indent;
        out += DisplayList::text(item);
        out += '\n';
    }
}

// Returns true without raising events when the control already has the focus. Otherwise the order
// is Validate, the change of focus, the LostFocus events, then the GotFocus events.
bool UserControl::focusOn(const std::shared_ptr<Control>& control) {
    auto current = m_focused.lock();
    if (current == control)
        return true;
    // A Validate handler that moves the focus itself does not validate the same control again.
    if (current && control->causesValidation() && !m_validating) {
        bool cancel = false;
        {
            // The inner block clears the flag as soon as Validate returns, before the outcome is
            // examined.
            const RaisedFlag validating(m_validating);
            current->Validate.raise(cancel);
        }
        if (cancel)
            return false;
        // A Validate handler that moved the focus itself has decided where it goes.
        if (m_focused.lock() != current)
            return m_focused.lock() == control;
    }
    // Set before the events below, so a LostFocus handler that asks for the focused control
    // already sees the new one.
    m_focused = control;
    // An embedded user control has the focus while one of its controls has it: it gets
    // LostFocus after the control that loses it, GotFocus before the control that gains it.
    const auto before = embeddedHolders(current);
    // Example: from a text box in embedded control A to a button on the top page, the holders go
    // from A to none, so the text box, then A, get LostFocus before the button gets GotFocus.
    // Between two controls of A, A is in both lists and gets neither event.
    const auto after = embeddedHolders(control);
    const auto holds = [](const auto& holders, const auto& page) { return std::ranges::find(holders, page) != holders.end(); };
    if (current)
        current->LostFocus.raise();
    for (const auto& page : before)
        if (!holds(after, page))
            page->LostFocus.raise();
    // The list runs innermost first, so walking it backwards tells the outermost user control
    // first.
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        if (!holds(before, *it))
            (*it)->GotFocus.raise();
    control->GotFocus.raise();
    return true;
}

// The window's top page itself is left out, and a null control gives an empty list, as when
// nothing had the focus before.
std::vector<std::shared_ptr<UserControl>> UserControl::embeddedHolders(const std::shared_ptr<Control>& control) const {
    std::vector<std::shared_ptr<UserControl>> holders;
    for (auto page = control ? control->page() : nullptr; page && page.get() != this; page = page->page())
        holders.push_back(page);
    return holders;
}

// Tests the focused control and then each container around it, so removing a frame also drops the
// focus of a control inside it. No Validate or LostFocus is raised.
void UserControl::forgetFocus(const std::function<bool(const std::shared_ptr<Control>&)>& removed) {
    for (auto c = m_focused.lock(); c; c = c->container()) {
        if (removed(c)) {
            m_focused.reset();
            return;
        }
    }
}

const com::DispatchTable& UserControl::memberTable() {
    return detail::classTable<UserControl>(kUserControlTraits.members, [](auto& t) {
        t.property("ActiveControl", [](UserControl& u) { return com::Variant(u.ActiveControl()); });
        t.property("Parent", [](UserControl& u) { return com::Variant(u.Parent()); });
        detail::readOnly<&UserControl::scaleWidth>(t, "ScaleWidth");
        detail::readOnly<&UserControl::scaleHeight>(t, "ScaleHeight");
        t.method("TextWidth", [](UserControl& u, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(u.TextWidth(com::CStr(args[0])));
        });
        t.method("TextHeight", [](UserControl& u, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(u.TextHeight(com::CStr(args[0])));
        });
        // The setter goes through setScaleMode, so a value assigned by name meets the same check
        // as a direct call.
        t.property(
            "ScaleMode", [](UserControl& u) { return com::Variant(u.ScaleMode()); },
            [](UserControl& u, const com::Variant& v) { u.setScaleMode(com::CInt(v)); });
        t.property("ScaleWidth", [](UserControl& u) { return com::Variant(u.ScaleWidth()); });
        t.property("ScaleHeight", [](UserControl& u) { return com::Variant(u.ScaleHeight()); });
        t.method("Refresh", [](UserControl& u, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            u.Refresh();
            return com::Variant();
        });
    });
}

const com::DispatchTable& UserControl::dispatchTable() const { return memberTable(); }

} // namespace ui
