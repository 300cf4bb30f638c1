/*
 * Keeps the tabs in a collection and the chosen tab as a weak pointer, which selectedItem checks
 * on every read. When the chosen tab has been removed, the first tab takes its place without a
 * Click. A user's click ends in setSelectedItem, the same way code selects a tab.
 */
#include "ui/TabStrip.h"

#include "ui/Colors.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr Control::Traits kTabStripTraits{Control::HasAll & ~(Control::HasBackColor | Control::HasForeColor), kColorButtonFace,
                                  kColorButtonText};

} // namespace

TabStrip::TabStrip() : Control(kTabStripTraits), m_tabs(std::make_shared<TabCollection>()) { m_tabs->Add(); }

std::string TabStrip::typeName() const { return "TabStrip"; }

std::shared_ptr<Tab> TabStrip::selectedItem() const {
    // Something else may still hold a removed tab, so a live pointer does not prove that the tab
    // belongs to the strip.
    if (auto tab = m_selected.lock(); tab && m_tabs->contains(*tab))
        return tab;
    return m_tabs->Count() > 0 ? m_tabs->Item(1) : nullptr;
}

void TabStrip::setSelectedItem(const std::shared_ptr<Tab>& tab) {
    // Null is refused too, so the selection cannot be cleared this way.
    if (!tab || !m_tabs->contains(*tab))
        com::raise(com::err::InvalidPropertyValue, "TabStrip", "The tab is no tab of this strip");
    m_selected = tab;
    Click.raise();
}

bool TabStrip::clickTab(long index) {
    // Looked up first, so a bad position raises even when the click would not reach the strip.
    const auto tab = m_tabs->Item(index);
    if (!UserInput::reachWithFocus(*this))
        return false;
    setSelectedItem(tab);
    return true;
}

void TabStrip::writeTreeValue(std::string& out) const {
    if (const auto tab = selectedItem()) {
        out += ' ';
        appendQuoted(out, tab->caption());
    }
}

const com::DispatchTable& TabStrip::dispatchTable() const {
    return detail::classTable<TabStrip>(kTabStripTraits.members, [](auto& t) {
        t.property("Tabs", [](TabStrip& s) { return com::Variant(s.Tabs()); });
        detail::property<&TabStrip::selectedItem, &TabStrip::setSelectedItem>(t, "SelectedItem");
        detail::readOnly<&TabStrip::clientLeft>(t, "ClientLeft");
        detail::readOnly<&TabStrip::clientTop>(t, "ClientTop");
        detail::readOnly<&TabStrip::clientWidth>(t, "ClientWidth");
        detail::readOnly<&TabStrip::clientHeight>(t, "ClientHeight");
    });
}

} // namespace ui
