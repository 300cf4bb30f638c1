/*
 * Describes a menu item to the control framework: it accepts no children but other menus, and its
 * dispatch table offers Caption and Checked by name beside what the traits' members bring.
 */
#include "ui/Menu.h"

#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

constexpr Control::Traits kMenuTraits{Control::HasVisible, 0, 0};

} // namespace

Menu::Menu() : CaptionedControl(kMenuTraits) {}

std::string Menu::typeName() const { return "Menu"; }

bool Menu::canContain(const Control& child) const { return dynamic_cast<const Menu*>(&child) != nullptr; }

const com::DispatchTable& Menu::dispatchTable() const {
    return detail::classTable<Menu>(kMenuTraits.members, [](auto& t) {
        detail::property<&Menu::caption, &Menu::setCaption>(t, "Caption");
        detail::property<&Menu::checked, &Menu::setChecked>(t, "Checked");
    });
}

} // namespace ui
