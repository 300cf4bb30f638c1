/*
 * Fits a label's width to its caption and writes its state into the tree text. A changed caption
 * and setAutoSize both lead to fitCaption, which does nothing while autosizing is off.
 */
#include "ui/Label.h"

#include "ui/Colors.h"
#include "ui/Font.h"
#include "ui/Metrics.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr const char* kLabelSource = "Label";

constexpr Control::Traits kLabelTraits{Control::HasPosition | Control::HasLayout | Control::HasVisible |
                                      Control::HasBackColor | Control::HasForeColor | Control::HasFont,
                                  kColorButtonFace, kColorButtonText};

} // namespace

Label::Label() : CaptionedControl(kLabelTraits) {}

std::string Label::typeName() const { return "Label"; }

void Label::setAlignment(int16_t alignment) {
    // This range keeps writeTreeStates within its three texts, so a further alignment needs an
    // entry there too.
    if (alignment < 0 || alignment > 2)
        com::raise(com::err::InvalidPropertyValue, kLabelSource);
    m_alignment = alignment;
}

// The flag is stored first because fitCaption reads it. Switching it off keeps the last fitted
// width.
void Label::setAutoSize(bool autoSize) {
    m_autoSize = autoSize;
    fitCaption();
}

void Label::captionChanged() { fitCaption(); }

void Label::fitCaption() {
    // The measure takes the font's size, but not its name or weight.
    if (m_autoSize)
        setWidth(Metrics::textWidth(caption(), font()->size()));
}

void Label::writeTreeStates(std::string& out) const {
    // Indexed by alignment: 0 writes nothing, as left is the default, and 2 writes " centred".
    static constexpr const char* kAlignments[] = {"", " right", " centred"};
    out += kAlignments[m_alignment];
    if (m_autoSize)
        out += " autosize";
}

const com::DispatchTable& Label::dispatchTable() const {
    return detail::classTable<Label>(kLabelTraits.members, [](auto& t) {
        detail::property<&Label::caption, &Label::setCaption>(t, "Caption");
        detail::property<&Label::alignment, &Label::setAlignment>(t, "Alignment");
        detail::property<&Label::autoSize, &Label::setAutoSize>(t, "AutoSize");
    });
}

} // namespace ui
