#pragma once
// A slider ("MSComctlLib.Slider"): Value within Min..Max (a value outside raises 380 and keeps
// the old one), a marked range (SelStart, SelLength) shown when SelectRange is on, the steps of
// the arrow and page keys. A new Value raises Change inside the setter; a user's move of the
// knob raises Scroll, then Change.

#include "ui/Control.h"

#include <cstdint>

namespace ui {

class Slider : public Control {
public:
    Slider();
    std::string typeName() const override;

    int32_t min() const { return m_min; }
    void setMin(int32_t min);
    int32_t max() const { return m_max; }
    void setMax(int32_t max);
    int32_t value() const { return m_value; }
    void setValue(int32_t value);
    int32_t selStart() const { return m_selStart; }
    void setSelStart(int32_t start) { m_selStart = start; }
    int32_t selLength() const { return m_selLength; }
    // A negative length raises 380.
    void setSelLength(int32_t length);
    bool selectRange() const { return m_selectRange; }
    void setSelectRange(bool on) { m_selectRange = on; }
    int32_t smallChange() const { return m_smallChange; }
    void setSmallChange(int32_t change);
    int32_t largeChange() const { return m_largeChange; }
    void setLargeChange(int32_t change);
    // 0 none, 1 fixed single; others raise 380.
    int16_t borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int16_t style);

    com::Event<> Change;
    com::Event<> Scroll;

protected:
    const com::DispatchTable& dispatchTable() const override;
    // The knob moved to a position; beyond the range it stops at its end.
    void scrolledByUser(int32_t position) override;
    void writeTreeValue(std::string& out) const override;
    void writeTreeStates(std::string& out) const override;

private:
    int32_t m_min = 0;
    int32_t m_max = 10;
    int32_t m_value = 0;
    int32_t m_selStart = 0;
    int32_t m_selLength = 0;
    bool m_selectRange = false;
    int32_t m_smallChange = 1;
    int32_t m_largeChange = 5;
    int16_t m_borderStyle = 0;
};

} // namespace ui
