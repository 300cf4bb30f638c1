/*
 * Keeps at most one option button of a container set when a value is turned on. A user's click and
 * a set from code share setValue, which stores the value, clears the group and then raises Click,
 * so a handler already sees the final state.
 */
#include "ui/OptionButton.h"

#include "ui/Colors.h"
#include "ui/UserControl.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

constexpr Control::Traits kOptionButtonTraits{Control::HasAll, kColorButtonFace, kColorButtonText};

} // namespace

OptionButton::OptionButton() : CaptionedControl(kOptionButtonTraits) {}

std::string OptionButton::typeName() const { return "OptionButton"; }

void OptionButton::setValue(bool value) {
    if (value == m_value)
        return;
    m_value = value;
    // Turning a button off is silent and may leave the group with none set.
    if (!value)
        return;
    clearGroup();
    Click.raise();
}

void OptionButton::clearGroup() {
    const auto owner = page();
    const auto group = container();
    // Without a page or container there is no group to clear, yet Click still follows.
    if (!owner || !group)
        return;
    for (const auto control : owner->Controls()) {
        auto other = std::dynamic_pointer_cast<OptionButton>(control);
        // Writes the field directly, as setValue is the path that raises events.
        if (other && other.get() != this && other->container() == group)
            other->m_value = false;
    }
}

void OptionButton::clickedByUser() { setValue(true); }

void OptionButton::writeTreeValue(std::string& out) const {
    out += m_value ? " (o)" : " ( )";
    CaptionedControl::writeTreeValue(out);
}

const com::DispatchTable& OptionButton::dispatchTable() const {
    return detail::classTable<OptionButton>(kOptionButtonTraits.members, [](auto& t) {
        detail::property<&OptionButton::caption, &OptionButton::setCaption>(t, "Caption");
        detail::property<&OptionButton::value, &OptionButton::setValue>(t, "Value");
    });
}

} // namespace ui
