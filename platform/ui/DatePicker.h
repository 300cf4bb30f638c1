#pragma once
// A date picker: a date (and time) field with a drop-down calendar. A new Value raises Change
// inside the setter, from code as from the user; the same Value raises nothing. It shows the
// value as its Format says: the short date, the time, or CustomFormat.

#include "ui/Control.h"

#include "com/Date.h"

#include <cstdint>
#include <string>

namespace ui {

class DatePicker : public Control {
public:
    static constexpr int16_t kFormatShortDate = 1;
    static constexpr int16_t kFormatTime = 2;
    static constexpr int16_t kFormatCustom = 3;

    // The value starts at the current date and time.
    DatePicker();
    std::string typeName() const override;

    com::Date value() const { return m_value; }
    // A new Value gives the field a value again.
    void setValue(com::Date value);
    // Whether the field holds a value; it holds none after clearValue until a value is set or
    // chosen, and shows the text given there in its place.
    bool hasValue() const { return m_hasValue; }
    void clearValue(std::string shownInstead);
    // 1 short date, 2 time, 3 custom; others raise 380 (no page shows the long date, whose
    // format the locale does not keep).
    int16_t format() const { return m_format; }
    void setFormat(int16_t format);
    // "HH:mm:ss", in the notation of com::formatDate; an empty one shows the short date.
    const std::string& customFormat() const { return m_customFormat; }
    void setCustomFormat(std::string format) { m_customFormat = std::move(format); }

    // The value as the field shows it.
    std::string shownText() const;

    com::Event<> Change;

protected:
    const com::DispatchTable& dispatchTable() const override;
    void dateChosenByUser(com::Date date) override;
    // The shown text in quotes.
    void writeTreeValue(std::string& out) const override;

private:
    com::Date m_value;
    bool m_hasValue = true;
    std::string m_shownInstead;
    int16_t m_format = kFormatShortDate;
    std::string m_customFormat;
};

} // namespace ui
