/*
 * Keeps a 32-bit value between two limits, with a marked range and step sizes beside it. setMin
 * and setMax store their limit and move the value through setValue when it falls beyond that
 * limit, so such a move raises Change as well. A value set from code is refused outside the
 * limits, while a user's move is clamped to them. The same trait mask goes to the Control
 * constructor and to the member table.
 */
#include "ui/Slider.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* kSliderSource = "Slider";
// Clearing the two bits takes BackColor and ForeColor out of the full set of members.
constexpr Control::Traits kSliderTraits{Control::HasAll & ~(Control::HasBackColor | Control::HasForeColor), kColorButtonFace,
                                  kColorButtonText};

} // namespace

Slider::Slider() : Control(kSliderTraits) {}

std::string Slider::typeName() const { return "Slider"; }

void Slider::setMin(int32_t min) {
    m_min = min;
    // setValue checks against the limit just stored: in 0 to 10 with Value 3, a Min of 5 moves
    // Value to 5.
    if (m_value < m_min)
        setValue(m_min);
}

void Slider::setMax(int32_t max) {
    m_max = max;
    if (m_value > m_max)
        setValue(m_max);
}

void Slider::setValue(int32_t value) {
    // Taking the smaller and the larger limit accepts values between them even when Min lies above
    // Max.
    if (value < std::min(m_min, m_max) || value > std::max(m_min, m_max))
        com::raise(com::err::InvalidPropertyValue, kSliderSource, "The value lies outside Min and Max");
    if (value == m_value)
        return;
    m_value = value;
    Change.raise();
}

void Slider::setSelLength(int32_t length) {
    if (length < 0)
        com::raise(com::err::InvalidPropertyValue, kSliderSource);
    m_selLength = length;
}

void Slider::setSmallChange(int32_t change) {
    // Zero is accepted here, unlike in ScrollBar, whose steps start at 1.
    if (change < 0)
        com::raise(com::err::InvalidPropertyValue, kSliderSource);
    m_smallChange = change;
}

void Slider::setLargeChange(int32_t change) {
    if (change < 0)
        com::raise(com::err::InvalidPropertyValue, kSliderSource);
    m_largeChange = change;
}

void Slider::setBorderStyle(int16_t style) {
    if (style != 0 && style != 1)
        com::raise(com::err::InvalidPropertyValue, kSliderSource);
    m_borderStyle = style;
}

void Slider::scrolledByUser(int32_t position) {
    const auto value = std::clamp(position, std::min(m_min, m_max), std::max(m_min, m_max));
    if (value == m_value)
        return;
    // The value is stored before the events, so handlers of both read the new position.
    m_value = value;
    Scroll.raise();
    Change.raise();
}

void Slider::writeTreeValue(std::string& out) const { out += " " + std::to_string(m_value); }

void Slider::writeTreeStates(std::string& out) const {
    // The second number is the length, not the end: a start of 2 and a length of 3 give "
    // range=2+3".
    if (m_selectRange)
        out += " range=" + std::to_string(m_selStart) + "+" + std::to_string(m_selLength);
}

const com::DispatchTable& Slider::dispatchTable() const {
    return detail::classTable<Slider>(kSliderTraits.members, [](auto& t) {
        detail::property<&Slider::min, &Slider::setMin>(t, "Min");
        detail::property<&Slider::max, &Slider::setMax>(t, "Max");
        detail::property<&Slider::value, &Slider::setValue>(t, "Value");
        detail::property<&Slider::selStart, &Slider::setSelStart>(t, "SelStart");
        detail::property<&Slider::selLength, &Slider::setSelLength>(t, "SelLength");
        detail::property<&Slider::selectRange, &Slider::setSelectRange>(t, "SelectRange");
        detail::property<&Slider::smallChange, &Slider::setSmallChange>(t, "SmallChange");
        detail::property<&Slider::largeChange, &Slider::setLargeChange>(t, "LargeChange");
        detail::property<&Slider::borderStyle, &Slider::setBorderStyle>(t, "BorderStyle");
    });
}

} // namespace ui
