#pragma once
// A check box: Value 0 unchecked, 1 checked, 2 grayed. A new Value raises Click inside the
// setter, from code as from a click; the same Value raises nothing.

#include "ui/CaptionedControl.h"

#include <cstdint>

namespace ui {

class CheckBox : public CaptionedControl {
public:
    static constexpr int16_t kUnchecked = 0;
    static constexpr int16_t kChecked = 1;
    static constexpr int16_t kGrayed = 2;

    CheckBox();
    std::string typeName() const override;

    int16_t value() const { return m_value; }
    // Other values than 0, 1 and 2 raise 380.
    void setValue(int16_t value);

protected:
    const com::DispatchTable& dispatchTable() const override;
    // A click checks an unchecked or grayed box and clears a checked one.
    void clickedByUser() override;
    // [x], [ ] or [-], then the caption.
    void writeTreeValue(std::string& out) const override;

private:
    int16_t m_value = kUnchecked;
};

} // namespace ui
