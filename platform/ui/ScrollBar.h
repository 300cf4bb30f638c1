#pragma once
// A scroll bar: Value moves within Min..Max (16-bit; Min may lie above Max, which turns the bar
// round). A new Value raises Change inside the setter, from code as from the user; a Value
// outside the range raises 380 and keeps the old one. Dragging the scroll box raises Scroll,
// then Change. Narrowing the range pulls Value into it, with Change.

#include "ui/Control.h"

#include <cstdint>

namespace ui {

class ScrollBar : public Control {
public:
    int16_t min() const { return m_min; }
    void setMin(int16_t min);
    int16_t max() const { return m_max; }
    void setMax(int16_t max);
    int16_t value() const { return m_value; }
    void setValue(int16_t value);
    // The steps of an arrow click and of a click into the track: 1 to 32767, others raise 380.
    int16_t smallChange() const { return m_smallChange; }
    void setSmallChange(int16_t change);
    int16_t largeChange() const { return m_largeChange; }
    void setLargeChange(int16_t change);

    com::Event<> Change;
    com::Event<> Scroll;

protected:
    ScrollBar();
    const com::DispatchTable& dispatchTable() const override;
    // The box dragged to a position; a position beyond the range stops at its end.
    void scrolledByUser(int32_t position) override;
    void writeTreeValue(std::string& out) const override;

private:
    int16_t lowest() const;
    int16_t highest() const;
    bool inRange(int32_t value) const { return value >= lowest() && value <= highest(); }
    void keepValueInRange();
    void store(int16_t value);

    int16_t m_min = 0;
    int16_t m_max = 32767;
    int16_t m_value = 0;
    int16_t m_smallChange = 1;
    int16_t m_largeChange = 1;
};

} // namespace ui
