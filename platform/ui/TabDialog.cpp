/*
 * Keeps the tabs as a vector of captions, whose size is the count of tabs, and the tab of each
 * child in a weakly keyed map. The map is filled late: a child without an entry counts as placed
 * on the selected tab. For that reason setTabs and setTab call claimChildren before they change
 * m_tab; otherwise new children would land on the wrong tab. showsChild compares a child's
 * recorded tab with m_tab.
 */
#include "ui/TabDialog.h"

#include "ui/Colors.h"
#include "ui/Errors.h"
#include "ui/Menu.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace ui {

namespace {

constexpr const char* kTabDialogSource = "SSTab";
constexpr Control::Traits kTabDialogTraits{Control::HasAll, kColorButtonFace, kColorButtonText};

std::string defaultCaption(size_t tab) { return "Tab " + std::to_string(tab); }

} // namespace

TabDialog::TabDialog() : Control(kTabDialogTraits) {
    for (size_t i = 0; i < kDefaultTabs; ++i)
        m_captions.push_back(defaultCaption(i));
}

std::string TabDialog::typeName() const { return "SSTab"; }

void TabDialog::checkTab(int16_t tab) const {
    if (tab < 0 || tab >= tabs())
        com::raise(com::err::InvalidPropertyValue, kTabDialogSource);
}

// Same range as checkTab, but a bad tab here is a bad index, not a bad value, and raises a
// different error.
void TabDialog::checkCaptionIndex(int16_t tab) const {
    if (tab < 0 || tab >= tabs())
        raiseError(err::InvalidPropertyArrayIndex, kTabDialogSource);
}

void TabDialog::setTabs(int16_t count) {
    if (count < 1)
        com::raise(com::err::InvalidPropertyValue, kTabDialogSource);
    claimChildren();
    const auto size = static_cast<size_t>(count);
    m_captions.reserve(size);
    // The loop only adds and the resize only cuts, so remaining tabs keep their captions: going
    // from 3 to 5 adds "Tab 3" and "Tab 4".
    while (m_captions.size() < size)
        m_captions.push_back(defaultCaption(m_captions.size()));
    m_captions.resize(size);
    // With tab 2 selected, going from 3 tabs to 2 selects tab 1. Children recorded on a dropped
    // tab keep its number and stay unshown until that tab exists again and is selected.
    if (m_tab >= count)
        m_tab = static_cast<int16_t>(count - 1);
}

void TabDialog::setTab(int16_t tab) {
    checkTab(tab);
    if (tab == m_tab)
        return;
    claimChildren();
    // m_tab changes before Click is raised, so a handler reads the new tab from the dialog and
    // gets the old one as its argument.
    const int16_t previous = m_tab;
    m_tab = tab;
    Click.raise(previous);
}

const std::string& TabDialog::tabCaption(int16_t tab) const {
    checkCaptionIndex(tab);
    return m_captions[static_cast<size_t>(tab)];
}

void TabDialog::setTabCaption(int16_t tab, std::string caption) {
    checkCaptionIndex(tab);
    m_captions[static_cast<size_t>(tab)] = std::move(caption);
}

int16_t TabDialog::tabOf(const Control& child) const {
    if (child.container().get() != this)
        return -1;
    // A control not recorded yet was placed while the selected tab was selected.
    return m_tabOf.try_emplace(child.weak_from_this(), m_tab).first->second;
}

void TabDialog::claimChildren() const {
    // Expired keys can still be found and erased, since owner_less orders them by ownership and
    // not by the object's address.
    std::erase_if(m_tabOf, [this](const auto& entry) {
        const auto control = std::static_pointer_cast<const Control>(entry.first.lock());
        return !control || control->container().get() != this;
    });
    const auto owner = page();
    if (!owner)
        return;
    // try_emplace leaves recorded children on their tab; only new ones get the selected tab.
    for (const auto control : owner->Controls())
        if (control->container().get() == this)
            m_tabOf.try_emplace(control, m_tab);
}

bool TabDialog::clickTab(int16_t tab) {
    // A tab outside the range raises even when the click would not reach the dialog.
    checkTab(tab);
    if (!UserInput::reachWithFocus(*this))
        return false;
    setTab(tab);
    return true;
}

bool TabDialog::canContain(const Control& child) const { return dynamic_cast<const Menu*>(&child) == nullptr; }

bool TabDialog::showsChild(const Control& child) const { return tabOf(child) == m_tab; }

void TabDialog::writeTreeValue(std::string& out) const {
    out += ' ';
    appendQuoted(out, caption());
}

const com::DispatchTable& TabDialog::dispatchTable() const {
    return detail::classTable<TabDialog>(kTabDialogTraits.members, [](auto& t) {
        detail::property<&TabDialog::tabs, &TabDialog::setTabs>(t, "Tabs");
        detail::property<&TabDialog::tab, &TabDialog::setTab>(t, "Tab");
        detail::property<&TabDialog::caption, &TabDialog::setCaption>(t, "Caption");
        t.method("TabCaption", [](TabDialog& d, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(d.tabCaption(com::CInt(args[0])));
        });
    });
}

} // namespace ui
