#pragma once
// A month calendar. Value is a date without time; it starts at today and keeps the last date
// it showed while hidden. A date the user clicks becomes Value and raises DateClick with it;
// a Value from code raises nothing.

#include "ui/Control.h"

#include "com/Date.h"

namespace ui {

class MonthView : public Control {
public:
    static constexpr float kDefaultWidth = 2700;
    static constexpr float kDefaultHeight = 2370;

    MonthView();
    std::string typeName() const override;

    com::Date value() const { return m_value; }
    // The time of day is dropped.
    void setValue(com::Date value) { m_value = value.datePart(); }

    com::Event<com::Date> DateClick;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void dateChosenByUser(com::Date date) override;
    // The date as yyyy-mm-dd.
    void writeTreeValue(std::string& out) const override;

private:
    com::Date m_value;
};

} // namespace ui
