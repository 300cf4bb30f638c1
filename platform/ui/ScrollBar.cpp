/*
 * Keeps a 16-bit value between two limits and raises events when it moves. Code goes through
 * setValue, which refuses a value outside the range, or through setMin and setMax, which pull the
 * value in; these paths end in store. A user's drag is clamped instead and raises Scroll before
 * Change.
 */
#include "ui/ScrollBar.h"

#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

#include <algorithm>

namespace ui {

namespace {

constexpr const char* kScrollBarSource = "ScrollBar";
constexpr Control::Traits kScrollBarTraits{
    Control::HasPosition | Control::HasLayout | Control::HasVisible | Control::HasFocus | Control::HasWindow, 0, 0};

void checkChange(int16_t change) {
    // The 16-bit type already caps a step at 32767, so only the lower end is checked.
    if (change < 1)
        com::raise(com::err::InvalidPropertyValue, kScrollBarSource);
}

} // namespace

ScrollBar::ScrollBar() : Control(kScrollBarTraits) {}

// With Min 100 and Max 0 this gives 0 and highest gives 100, the order std::clamp needs.
int16_t ScrollBar::lowest() const { return std::min(m_min, m_max); }
int16_t ScrollBar::highest() const { return std::max(m_min, m_max); }

void ScrollBar::setMin(int16_t min) {
    m_min = min;
    keepValueInRange();
}

void ScrollBar::setMax(int16_t max) {
    m_max = max;
    keepValueInRange();
}

// In a range of 0 to 100 with Value 80, setting Max to 50 stores 50 and raises Change.
void ScrollBar::keepValueInRange() { store(std::clamp(m_value, lowest(), highest())); }

void ScrollBar::setValue(int16_t value) {
    if (!inRange(value))
        com::raise(com::err::InvalidPropertyValue, kScrollBarSource);
    store(value);
}

void ScrollBar::store(int16_t value) {
    // A Change handler that writes the same value back stops here instead of raising again.
    if (value == m_value)
        return;
    m_value = value;
    Change.raise();
}

void ScrollBar::setSmallChange(int16_t change) {
    checkChange(change);
    m_smallChange = change;
}

void ScrollBar::setLargeChange(int16_t change) {
    checkChange(change);
    m_largeChange = change;
}

void ScrollBar::scrolledByUser(int32_t position) {
    // Clamped before the cast, since 40000 cut to 16 bits would become -25536.
    const auto value = static_cast<int16_t>(std::clamp<int32_t>(position, lowest(), highest()));
    if (value == m_value)
        return;
    m_value = value;
    Scroll.raise();
    Change.raise();
}

void ScrollBar::writeTreeValue(std::string& out) const { out += " " + std::to_string(m_value); }

const com::DispatchTable& ScrollBar::dispatchTable() const {
    return detail::classTable<ScrollBar>(kScrollBarTraits.members, [](auto& t) {
        detail::property<&ScrollBar::min, &ScrollBar::setMin>(t, "Min");
        detail::property<&ScrollBar::max, &ScrollBar::setMax>(t, "Max");
        detail::property<&ScrollBar::value, &ScrollBar::setValue>(t, "Value");
        detail::property<&ScrollBar::smallChange, &ScrollBar::setSmallChange>(t, "SmallChange");
        detail::property<&ScrollBar::largeChange, &ScrollBar::setLargeChange>(t, "LargeChange");
    });
}

} // namespace ui
