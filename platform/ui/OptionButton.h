#pragma once
// An option button; the option buttons of one container form a group. Value True raises Click
// inside the setter (from code as from a click) and clears the others of the group, which raise
// nothing; the same Value raises nothing.

#include "ui/CaptionedControl.h"

namespace ui {

class OptionButton : public CaptionedControl {
public:
    OptionButton();
    std::string typeName() const override;

    bool value() const { return m_value; }
    void setValue(bool value);

protected:
    const com::DispatchTable& dispatchTable() const override;
    void clickedByUser() override;
    // (o) or ( ), then the caption.
    void writeTreeValue(std::string& out) const override;

private:
    void clearGroup();

    bool m_value = false;
};

} // namespace ui
