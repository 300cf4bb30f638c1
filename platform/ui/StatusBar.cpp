/*
 * Holds a collection of panels, made together with the control, and writes it to the tree as a
 * single row of cells. The align setting is checked and stored apart from the panels and does not
 * appear in that row.
 */
#include "ui/StatusBar.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr Control::Traits kStatusBarTraits{Control::HasPosition | Control::HasLayout | Control::HasVisible | Control::HasFont |
                                      Control::HasWindow,
                                  kColorButtonFace, kColorButtonText};
constexpr int16_t kAlignRight = 4;

} // namespace

StatusBar::StatusBar() : Control(kStatusBarTraits), m_panels(std::make_shared<StatusBarPanelCollection>()) {}

std::string StatusBar::typeName() const { return "StatusBar"; }

void StatusBar::setAlign(int16_t align) {
    // The check comes before the store, so a refused value leaves the old alignment in place.
    if (align < kAlignNone || align > kAlignRight)
        com::raise(com::err::InvalidPropertyValue, "StatusBar");
    m_align = align;
}

// A panel with the text Ready and one with a 16 by 16 picture named logo give "| Ready | [logo
// 16x16] |"; without panels no row is written.
void StatusBar::writeTreeRows(std::string& out, std::string_view indent) const {
    if (m_panels->Count() == 0)
        return;
    out += indent;
    out += '|';
    for (const auto& panel : *m_panels) {
        out += ' ';
        // A picture takes the cell, and the panel's text is then left out.
        if (panel->picture()) {
            out += '[';
            out += panel->picture()->name();
            out += ' ';
            out += std::to_string(panel->picture()->widthPixels()) + "x" +
                   std::to_string(panel->picture()->heightPixels());
            out += ']';
        } else {
            appendEscaped(out, panel->text());
        }
        out += " |";
    }
    out += '\n';
}

const com::DispatchTable& StatusBar::dispatchTable() const {
    return detail::classTable<StatusBar>(kStatusBarTraits.members, [](auto& t) {
        t.property("Panels", [](StatusBar& b) { return com::Variant(b.Panels()); });
        detail::property<&StatusBar::align, &StatusBar::setAlign>(t, "Align");
    });
}

} // namespace ui
