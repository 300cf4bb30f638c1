/*
 * Holds what controls share: bounds, container, tab and z order, focus, manual drag, the text form
 * of the control tree and the table of late-bound members. The traits passed to the constructor
 * decide which members a control has, and the window handle and memberTable follow them. attach
 * ties a control to its page and container and detach undoes it; in between, the page keeps the
 * orders and m_holding counts the controls lying directly in a container. The links to page and
 * container are weak, so methods lock them and handle a control that is on no page.
 */
#include "ui/Control.h"

#include "ui/Font.h"
#include "ui/Picture.h"
#include "ui/UserControl.h"
#include "ui/detail/Members.h"
#include "ui/detail/WindowHandles.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <algorithm>
#include <vector>

namespace ui {

namespace {

constexpr const char* kControlSource = "Control";

// An argument left out, at the end or in the middle, becomes nullopt, so Move keeps the present
// value; an explicit 0 still counts as a value.
std::optional<float> optionalArgument(const std::vector<com::Variant>& args, size_t position) {
    if (position >= args.size() || args[position].isEmpty())
        return std::nullopt;
    return com::CSng(args[position]);
}

// The source of the manual drag under way; the user-interface thread is the only user.
std::weak_ptr<Control>& dragSource() {
    // Weak, so a drag does not keep its source alive; once the source is destroyed the lock gives
    // null and no drag is under way.
    static std::weak_ptr<Control> source;
    return source;
}

} // namespace

Control::Control(const Traits& traits)
    : m_traits(traits), m_backColor(traits.backColor), m_foreColor(traits.foreColor), m_font(std::make_shared<Font>()) {
    if (hasMembers(HasWindow)) {
        m_hWnd = detail::newWindowHandle();
        detail::registerWindow(m_hWnd, *this);
    }
}

Control::~Control() {
    // The registry leads to a raw pointer, so the entry must go before the control does.
    if (m_hWnd != 0)
        detail::unregisterWindow(m_hWnd);
}

std::shared_ptr<Control> Control::fromHandle(int32_t hWnd) {
    Control* control = detail::windowOf(hWnd);
    // The handle is registered in the constructor, before a shared_ptr owns the control; until
    // then, and while the control is being destroyed, the lock gives null.
    return control ? std::static_pointer_cast<Control>(control->weak_from_this().lock()) : nullptr;
}

void Control::scrollLine(LineScroll /*direction*/) {}

void Control::setEnabled(bool enabled) {
    // Setting the same value again is not a change and must not run the hook. The field is written
    // first, so enabledChanged sees the new state.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    enabledChanged();
}

void Control::setVisible(bool visible) {
    if (visible == m_visible)
        return;
    m_visible = visible;
    visibleChanged();
}

// Move(100) shifts only the left edge, as the other three fall back to their present values.
void Control::Move(float left, std::optional<float> top, std::optional<float> width, std::optional<float> height) {
    setBounds(left, top.value_or(m_top), width.value_or(m_width), height.value_or(m_height));
}

void Control::setBounds(float left, float top, float width, float height) {
    // Checked before anything is stored, so a refused call leaves the old bounds whole. Left and
    // top may be negative.
    if (width < 0 || height < 0)
        com::raise(com::err::InvalidPropertyValue, kControlSource);
    // Compared before the fields are overwritten. A pure move does not run sizeChanged, and a
    // resize runs it once all four values are in place.
    const bool resized = width != m_width || height != m_height;
    m_left = left;
    m_top = top;
    m_width = width;
    m_height = height;
    if (resized)
        sizeChanged();
}

void Control::setFont(const std::shared_ptr<Font>& font) {
    if (!font)
        com::raise(com::err::InvalidPropertyValue, kControlSource);
    // The control keeps its own Font object and assigns into it, so a pointer to that font taken
    // earlier still belongs to this control.
    m_font->assign(*font);
}

void Control::setContainer(const std::shared_ptr<Control>& container) {
    const auto owner = page();
    // The page itself may be the container; any other one must lie on the same page. A control on
    // no page has no owner and is refused.
    const bool samePage = container && owner && (container == owner || container->page() == owner);
    // samePage comes first because it also rules out a null container. isInside prevents a cycle:
    // with A lying in B, putting B into A would make the walks up the containers run for ever.
    if (!samePage || !container->canContain(*this) || container.get() == this || container->isInside(*this))
        com::raise(com::err::InvalidPropertyValue, kControlSource, "The control cannot lie in that container");
    // One count drops before the other rises, so setting the same container again leaves its count
    // as it was.
    if (const auto previous = m_container.lock())
        --previous->m_holding;
    ++container->m_holding;
    m_container = container;
}

void Control::Drag(int16_t action) {
    if (action < kDragCancel || action > kDragEnd)
        com::raise(com::err::InvalidProcedureCall, kControlSource);
    // Any action but a begin clears the flag. The shared slot is emptied only if it holds this
    // control, so ending one control's drag leaves another's alone.
    m_dragging = action == kDragBegin;
    if (m_dragging)
        dragSource() = self();
    else if (dragSource().lock().get() == this)
        dragSource().reset();
}

std::shared_ptr<Control> Control::draggedControl() {
    auto source = dragSource().lock();
    return source && source->m_dragging ? source : nullptr;
}

// A control takes no children unless its class overrides this, so setContainer refuses it as a
// container.
bool Control::canContain(const Control&) const { return false; }

bool Control::showsChild(const Control&) const { return true; }

void Control::ZOrder(int16_t position) {
    if (position != 0 && position != 1)
        com::raise(com::err::InvalidProcedureCall, kControlSource);
    // Position 0 asks for the same end of the order that attach gives a new control, 1 for the
    // other end. Off a page the call does nothing.
    if (auto owner = page())
        owner->restack(*this, owner->nextZOrder(position == 0));
}

void Control::placeBehind(const Control& front) {
    const auto owner = page();
    // Two controls share an order only on the same page; otherwise the call is ignored rather than
    // raised as an error.
    if (!owner || &front == this || front.page() != owner)
        return;
    owner->insertBehind(*this, front.m_zOrder);
}

void Control::SetFocus() {
    // A control that cannot take the focus at all raises a different error from one that is merely
    // hidden or disabled at the moment.
    if (!canTakeFocus())
        com::raise(com::err::MemberNotSupported, kControlSource);
    if (!reachable())
        com::raise(com::err::InvalidProcedureCall, kControlSource,
                   "The control is hidden or disabled and cannot take the focus");
    // The request goes to the root rather than to the control's own page, so a control on a nested
    // page is handled at the top.
    page()->root().focusOn(self());
}

int32_t Control::hWnd() const {
    if (!hasMembers(HasWindow))
        com::raise(com::err::MemberNotSupported, kControlSource);
    return m_hWnd;
}

// Walks outwards through the containers; one disabled or hidden level, or a container that does
// not show the child on the path, is enough for false. The chain must end at a UserControl, so a
// detached button is not reachable even when enabled and visible.
bool Control::reachable() const {
    for (const Control* control = this;;) {
        if (!control->m_enabled || !control->m_visible)
            return false;
        const auto next = control->m_container.lock();
        if (!next)
            return dynamic_cast<const UserControl*>(control) != nullptr;
        if (!next->showsChild(*control))
            return false;
        // The page owns every container of the chain, so the pointer outlives this walk.
        control = next.get();
    }
}

// The walk starts at the container, so a control is not inside itself; setContainer tests that
// case separately.
bool Control::isInside(const Control& ancestor) const {
    for (auto c = container(); c; c = c->container())
        if (c.get() == &ancestor)
            return true;
    return false;
}

// Page and container must both be non-null, as they are used unchecked. The count raised here is
// the one that detach or a later setContainer lowers.
void Control::attach(const std::shared_ptr<UserControl>& page, const std::shared_ptr<Control>& container,
                     std::string name, int16_t index) {
    m_page = page;
    m_container = container;
    ++container->m_holding;
    m_name = std::move(name);
    m_index = index;
    page->restack(*this, page->nextZOrder(true));
    m_tabIndex = page->nextTabIndex();
    page->countTabIndex(*this, 1);
}

void Control::setTabIndex(int16_t index) {
    if (index < 0)
        com::raise(com::err::InvalidPropertyValue, "Control");
    // Off a page there are no neighbours to renumber, so the index is stored as given.
    const auto page = m_page.lock();
    if (!page) {
        m_tabIndex = index;
        return;
    }
    std::vector<Control*> order;
    // This control is left out so that it can be inserted at its new place; controls without the
    // layout members have no TabIndex to renumber.
    for (const auto& other : page->Controls())
        if (other.get() != this && other->hasMembers(HasLayout))
            order.push_back(other.get());
    // Stable, so controls with equal indexes keep their order in Controls().
    std::stable_sort(order.begin(), order.end(), [](const Control* a, const Control* b) {
        return a->m_tabIndex < b->m_tabIndex;
    });
    // An index past the end means last. With A, B and C at 0, 1 and 2, setting A to 1 gives B, A,
    // C; setting it to 9 gives B, C, A. The loop then numbers them from 0 without gaps.
    const auto place = std::min(static_cast<size_t>(index), order.size());
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(place), this);
    for (size_t i = 0; i < order.size(); ++i)
        order[i]->m_tabIndex = static_cast<int16_t>(i);
    // The loop wrote the indexes directly, past the page's counts, so these are taken anew.
    page->recountTabIndexes();
}

void Control::detach() {
    // Both links are used before they are reset below, and locked because the page or the
    // container may already be gone.
    if (const auto page = m_page.lock())
        page->forgetOrder(*this);
    if (const auto container = m_container.lock())
        --container->m_holding;
    m_page.reset();
    m_container.reset();
}

void Control::clickedByUser() { Click.raise(); }
void Control::keyTypedByUser(int16_t) {}
void Control::pastedByUser(std::string_view) {}
void Control::doubleClickedByUser() {}
void Control::mousePressedByUser(int16_t, int16_t, float, float) {}
void Control::mouseMovedByUser(int16_t, int16_t, float, float) {}
void Control::mouseReleasedByUser(int16_t button, int16_t shift, float x, float y) {
    // A release also counts as a last move, so a control that overrides only the move still learns
    // where the button came up.
    mouseMovedByUser(button, shift, x, y);
}
void Control::scrolledByUser(int32_t) {}
void Control::dateChosenByUser(com::Date) {}

// Writes the parts in a fixed order so that lines can be compared as text, and mentions states
// only when they depart from the usual. A disabled, locked combo box in a control array gives:
// ComboBox Combo1(2) "abc" disabled locked.
void Control::writeTreeLine(std::string& out) const {
    out += typeName();
    out += ' ';
    out += m_name;
    // A negative index marks a control outside a control array.
    if (m_index >= 0)
        out += "(" + std::to_string(m_index) + ")";
    writeTreeValue(out);
    if (!m_enabled)
        out += " disabled";
    if (!m_visible)
        out += " hidden";
    writeTreeStates(out);
    if (m_sizingBorder)
        out += " sizing";
    // A change mark: the underlined font in a colour of its own.
    if (m_font && m_font->underline())
        out += " underlined";
    // Compared with the class's own colour from the traits, not a common one, so an untouched
    // control writes no colour.
    if (m_foreColor != m_traits.foreColor)
        out += " fore=&H" + com::Hex(m_foreColor);
    if (m_backColor != m_traits.backColor)
        out += " back=&H" + com::Hex(m_backColor);
    if (!m_toolTipText.empty()) {
        out += " tip=";
        appendQuoted(out, m_toolTipText);
    }
    writeTreePicture(out);
}

void Control::writeTreeRows(std::string&, std::string_view) const {}
void Control::writeTreeValue(std::string&) const {}
void Control::writeTreeStates(std::string&) const {}
void Control::writeTreePicture(std::string&) const {}

void Control::appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    appendEscaped(out, text);
    out += '"';
}

void Control::appendEscaped(std::string& out, std::string_view text) {
    // Line breaks are escaped to keep a control on one line, and the backslash is doubled so that
    // a real one cannot be taken for an escape. Other bytes pass unchanged, which keeps UTF-8
    // sequences whole.
    for (const char c : text) {
        switch (c) {
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
}

// Name, Index, Tag and Enabled are present whatever the flags; the rest is added group by group,
// so a class does not offer members its traits leave out.
com::DispatchTable Control::memberTable(unsigned members) {
    com::DispatchTableFor<Control> t;
    detail::readOnly<&Control::name>(t, "Name");
    // Written by hand because reading Index outside a control array has to raise instead of giving
    // the negative marker.
    t.property("Index", [](Control& c) {
        if (c.index() < 0)
            com::raise(com::err::ObjectNotAnArray, kControlSource);
        return com::Variant(c.index());
    });
    detail::property<&Control::tag, &Control::setTag>(t, "Tag");
    detail::property<&Control::enabled, &Control::setEnabled>(t, "Enabled");
    if (members & HasPosition) {
        detail::property<&Control::left, &Control::setLeft>(t, "Left");
        detail::property<&Control::top, &Control::setTop>(t, "Top");
    }
    if (members & HasLayout) {
        detail::property<&Control::width, &Control::setWidth>(t, "Width");
        detail::property<&Control::height, &Control::setHeight>(t, "Height");
        detail::property<&Control::toolTipText, &Control::setToolTipText>(t, "ToolTipText");
        detail::property<&Control::tabIndex, &Control::setTabIndex>(t, "TabIndex");
        detail::property<&Control::container, &Control::setContainer>(t, "Container");
        t.method("Move", [](Control& c, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 4);
            // Only the left edge is required; an empty second argument before a given width keeps
            // the top.
            c.Move(com::CSng(args[0]), optionalArgument(args, 1), optionalArgument(args, 2), optionalArgument(args, 3));
            return com::Variant();
        });
        detail::property<&Control::mousePointer, &Control::setMousePointer>(t, "MousePointer");
        detail::property<&Control::mouseIcon, &Control::setMouseIcon>(t, "MouseIcon");
        t.method("Drag", [](Control& c, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 1);
            // Called without an argument, or with an empty one, it begins a drag.
            c.Drag(args.empty() || args[0].isEmpty() ? kDragBegin : com::CInt(args[0]));
            return com::Variant();
        });
        t.method("ZOrder", [](Control& c, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 1);
            c.ZOrder(args.empty() || args[0].isEmpty() ? int16_t{0} : com::CInt(args[0]));
            return com::Variant();
        });
    }
    if (members & HasVisible)
        detail::property<&Control::visible, &Control::setVisible>(t, "Visible");
    if (members & HasBackColor)
        detail::property<&Control::backColor, &Control::setBackColor>(t, "BackColor");
    if (members & HasForeColor)
        detail::property<&Control::foreColor, &Control::setForeColor>(t, "ForeColor");
    if (members & HasFont)
        detail::property<&Control::font, &Control::setFont>(t, "Font");
    if (members & HasFocus) {
        detail::property<&Control::tabStop, &Control::setTabStop>(t, "TabStop");
        detail::property<&Control::causesValidation, &Control::setCausesValidation>(t, "CausesValidation");
        t.method("SetFocus", [](Control& c, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 0, 0);
            c.SetFocus();
            return com::Variant();
        });
    }
    if (members & HasWindow)
        detail::readOnly<&Control::hWnd>(t, "hWnd");
    return t;
}

} // namespace ui
