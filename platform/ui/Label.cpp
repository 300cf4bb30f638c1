#include "ui/Label.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

constexpr Control::Traits kTraits{Control::HasPosition | Control::HasLayout | Control::HasVisible |
                                      Control::HasBackColor | Control::HasForeColor | Control::HasFont,
                                  kColorButtonFace, kColorButtonText};

} // namespace

Label::Label() : CaptionedControl(kTraits) {}

std::string Label::typeName() const { return "Label"; }

const com::DispatchTable& Label::dispatchTable() const {
    return detail::classTable<Label>(
        kTraits.members, [](auto& t) { detail::property<&Label::caption, &Label::setCaption>(t, "Caption"); });
}

} // namespace ui
