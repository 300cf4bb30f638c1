#pragma once
// A menu item; a menu lies on the page or in another menu, whose items it holds. The "-" caption
// makes a separator.

#include "ui/CaptionedControl.h"

namespace ui {

class Menu : public CaptionedControl {
public:
    Menu();
    std::string typeName() const override;

    bool checked() const { return m_checked; }
    void setChecked(bool checked) { m_checked = checked; }
    // The "-" caption: a line between items, never clicked.
    bool isSeparator() const { return caption() == "-"; }

    bool canContain(const Control& child) const override;

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    bool m_checked = false;
};

} // namespace ui
