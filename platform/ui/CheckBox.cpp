/*
 * Keeps the box's value and raises Click when it changes. User clicks and the scripted Value
 * property both go through setValue(), so they share its range check and its event.
 */
#include "ui/CheckBox.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr Control::Traits kCheckBoxTraits{Control::HasAll, kColorButtonFace, kColorButtonText};

} // namespace

CheckBox::CheckBox() : CaptionedControl(kCheckBoxTraits) {}

std::string CheckBox::typeName() const { return "CheckBox"; }

void CheckBox::setValue(int16_t value) {
    if (value < kUnchecked || value > kGrayed)
        com::raise(com::err::InvalidPropertyValue, "CheckBox");
    // Also ends the recursion when a Click handler sets the value it has just been told of.
    if (value == m_value)
        return;
    // Stored before the event, so handlers read the new value.
    m_value = value;
    Click.raise();
}

void CheckBox::clickedByUser() { setValue(m_value == kChecked ? kUnchecked : kChecked); }

void CheckBox::writeTreeValue(std::string& out) const {
    out += m_value == kChecked ? " [x]" : m_value == kGrayed ? " [-]" : " [ ]";
    CaptionedControl::writeTreeValue(out);
}

const com::DispatchTable& CheckBox::dispatchTable() const {
    return detail::classTable<CheckBox>(kCheckBoxTraits.members, [](auto& t) {
        detail::property<&CheckBox::caption, &CheckBox::setCaption>(t, "Caption");
        detail::property<&CheckBox::value, &CheckBox::setValue>(t, "Value");
    });
}

} // namespace ui
