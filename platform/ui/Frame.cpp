/*
 * Sets up a captioned box: one set of traits feeds both the constructor and the by-name table, to
 * which the caption and a checked border style are added.
 */
#include "ui/Frame.h"

#include "ui/Colors.h"
#include "ui/Menu.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

// The mask clears the focus bit and leaves the rest of HasAll set.
constexpr Control::Traits kFrameTraits{Control::HasAll & ~Control::HasFocus, kColorButtonFace, kColorButtonText};

} // namespace

Frame::Frame() : CaptionedControl(kFrameTraits) {}

std::string Frame::typeName() const { return "Frame"; }

void Frame::setBorderStyle(int16_t style) {
    if (style != 0 && style != 1)
        com::raise(com::err::InvalidPropertyValue, "Frame");
    m_borderStyle = style;
}

// The pointer form of dynamic_cast answers null instead of throwing; classes derived from Menu are
// refused too.
bool Frame::canContain(const Control& child) const { return dynamic_cast<const Menu*>(&child) == nullptr; }

const com::DispatchTable& Frame::dispatchTable() const {
    return detail::classTable<Frame>(kFrameTraits.members, [](auto& t) {
        detail::property<&Frame::caption, &Frame::setCaption>(t, "Caption");
        detail::property<&Frame::borderStyle, &Frame::setBorderStyle>(t, "BorderStyle");
    });
}

} // namespace ui
