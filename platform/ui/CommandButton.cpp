#include "ui/CommandButton.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

// The toolkit's button draws its text in the button colours and offers no ForeColor.
constexpr Control::Traits kTraits{Control::HasAll & ~Control::HasForeColor, kColorButtonFace, kColorButtonText};

} // namespace

CommandButton::CommandButton() : CaptionedControl(kTraits) {}

std::string CommandButton::typeName() const { return "CommandButton"; }

void CommandButton::setValue(bool value) {
    if (value)
        Click.raise();
}

const com::DispatchTable& CommandButton::dispatchTable() const {
    return detail::classTable<CommandButton>(kTraits.members, [](auto& t) {
        detail::property<&CommandButton::caption, &CommandButton::setCaption>(t, "Caption");
        detail::property<&CommandButton::value, &CommandButton::setValue>(t, "Value");
    });
}

} // namespace ui
