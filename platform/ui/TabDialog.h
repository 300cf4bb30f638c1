#pragma once
// A tab dialog (the toolkit's SSTab): numbered tabs from 0 (three, "Tab 0" to "Tab 2", when
// new), one of them selected (Tab), and the controls lying in it, each belonging to the tab that
// was selected when it was placed in the dialog. Input reaches a control only while its tab is
// selected; its Visible stays as it is. Selecting another tab, from code or by a click, raises
// Click with the tab selected before; selecting the selected tab raises nothing. The dialog has
// one tool tip for all its tabs.

#include "ui/Control.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class TabDialog : public Control {
public:
    static constexpr int16_t kDefaultTabs = 3;

    TabDialog();
    std::string typeName() const override;

    // The count of tabs; below 1 raises 380. New tabs are captioned "Tab <number>"; when the
    // selected tab goes, the last one is selected without a Click.
    int16_t tabs() const { return static_cast<int16_t>(m_captions.size()); }
    void setTabs(int16_t count);
    // The selected tab; outside 0 to tabs() - 1 raises 380.
    int16_t tab() const { return m_tab; }
    void setTab(int16_t tab);
    // The caption of the selected tab.
    const std::string& caption() const { return m_captions[static_cast<size_t>(m_tab)]; }
    void setCaption(std::string caption) { m_captions[static_cast<size_t>(m_tab)] = std::move(caption); }
    // The caption of a tab; outside the tabs raises 381.
    const std::string& tabCaption(int16_t tab) const;
    void setTabCaption(int16_t tab, std::string caption);

    // The tab a control lying in the dialog belongs to; -1 for a control that lies elsewhere.
    int16_t tabOf(const Control& child) const;

    // A user's click on a tab (380 outside the tabs): selects it when the click reaches the dialog.
    bool clickTab(int16_t tab);

    bool canContain(const Control& child) const override;
    bool showsChild(const Control& child) const override;

    // PreviousTab. It stands for the toolkit's Click of this class, which carries the tab
    // selected before; a click on the dialog outside its tabs raises nothing.
    com::Event<int16_t> Click;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void clickedByUser() override {}
    // The caption of the selected tab.
    void writeTreeValue(std::string& out) const override;

private:
    using TabsOfChildren = std::map<std::weak_ptr<const com::Object>, int16_t, std::owner_less<>>;

    void checkTab(int16_t tab) const;
    void checkCaptionIndex(int16_t tab) const;
    // Records the tab of every control placed in the dialog since the last change of tab (the
    // selected one) and forgets the controls that left it.
    void claimChildren() const;

    std::vector<std::string> m_captions;
    int16_t m_tab = 0;
    // Filled when the tab changes, and on the first question about a control placed since.
    mutable TabsOfChildren m_tabOf;
};

} // namespace ui
