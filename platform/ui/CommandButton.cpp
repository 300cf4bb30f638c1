/*
 * Makes a push button out of a captioned control: writing True to Value becomes a Click, and
 * nothing of it is stored. The picture is kept in either style, but the style decides whether the
 * tree text mentions it.
 */
#include "ui/CommandButton.h"

#include "ui/Colors.h"
#include "ui/Picture.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

// The toolkit's button draws its text in the button colours and offers no ForeColor.
constexpr Control::Traits kCommandButtonTraits{Control::HasAll & ~Control::HasForeColor, kColorButtonFace, kColorButtonText};
constexpr const char* kCommandButtonSource = "CommandButton";

} // namespace

CommandButton::CommandButton() : CaptionedControl(kCommandButtonTraits) {}

std::string CommandButton::typeName() const { return "CommandButton"; }

void CommandButton::setValue(bool value) {
    // False is accepted and does nothing, as there is no pressed state to release.
    if (value)
        Click.raise();
}

void CommandButton::setStyle(int16_t style) {
    if (style != kStyleStandard && style != kStyleGraphical)
        com::raise(com::err::InvalidPropertyValue, kCommandButtonSource);
    m_style = style;
}

void CommandButton::writeTreePicture(std::string& out) const {
    // The picture is left out while the button would not show it, and turns up once Style becomes
    // 1.
    if (m_picture && m_style == kStyleGraphical)
        out += " picture=" + m_picture->name();
}

const com::DispatchTable& CommandButton::dispatchTable() const {
    // Takes the same flags as the constructor, so the table and the control agree on which common
    // members exist.
    return detail::classTable<CommandButton>(kCommandButtonTraits.members, [](auto& t) {
        detail::property<&CommandButton::caption, &CommandButton::setCaption>(t, "Caption");
        detail::property<&CommandButton::value, &CommandButton::setValue>(t, "Value");
        detail::property<&CommandButton::Style, &CommandButton::setStyle>(t, "Style");
        detail::property<&CommandButton::picture, &CommandButton::setPicture>(t, "Picture");
    });
}

} // namespace ui
