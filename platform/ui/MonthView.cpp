/*
 * Keeps a calendar's date and tells user clicks apart from changes made by code. Both go through
 * setValue, but only dateChosenByUser raises the event.
 */
#include "ui/MonthView.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

namespace ui {

namespace {

constexpr Control::Traits kMonthViewTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

MonthView::MonthView() : Control(kMonthViewTraits), m_value(com::Date::today()) {
    setBounds(0, 0, kDefaultWidth, kDefaultHeight);
}

std::string MonthView::typeName() const { return "MonthView"; }

void MonthView::dateChosenByUser(com::Date date) {
    setValue(date);
    // Raised after the store, with m_value rather than the argument, so handlers get the date
    // without its time.
    DateClick.raise(m_value);
}

void MonthView::writeTreeValue(std::string& out) const {
    out += ' ';
    out += m_value.toIso8601().substr(0, 10);
}

const com::DispatchTable& MonthView::dispatchTable() const {
    return detail::classTable<MonthView>(
        kMonthViewTraits.members, [](auto& t) { detail::property<&MonthView::value, &MonthView::setValue>(t, "Value"); });
}

} // namespace ui
