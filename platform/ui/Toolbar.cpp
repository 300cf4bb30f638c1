/*
 * Turns a user's click at a position into ButtonClick and publishes the button collection by name.
 */
#include "ui/Toolbar.h"

#include "ui/Colors.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"

namespace ui {

namespace {

constexpr Control::Traits kToolbarTraits{Control::HasPosition | Control::HasLayout | Control::HasVisible | Control::HasFont |
                                      Control::HasWindow,
                                  kColorButtonFace, kColorButtonText};

} // namespace

Toolbar::Toolbar() : Control(kToolbarTraits), m_buttons(std::make_shared<ToolbarButtonCollection>()) {}

std::string Toolbar::typeName() const { return "Toolbar"; }

bool Toolbar::clickButton(long index) {
    // This pointer keeps the button alive during ButtonClick, even if a handler removes it from
    // the collection.
    const auto button = m_buttons->Item(index);
    // The button's own state is tested first, so a click on a disabled or hidden one never gets to
    // reachWithFocus.
    if (!button->enabled() || !button->visible() || !UserInput::reachWithFocus(*this))
        return false;
    ButtonClick.raise(button);
    return true;
}

const com::DispatchTable& Toolbar::dispatchTable() const {
    return detail::classTable<Toolbar>(kToolbarTraits.members, [](auto& t) {
        t.property("Buttons", [](Toolbar& b) { return com::Variant(b.Buttons()); });
    });
}

} // namespace ui
