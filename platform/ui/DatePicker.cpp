/*
 * Keeps a date that may be absent and turns it into the text the field shows. setValue is the one
 * path for code, by-name access and the user's choice; both it and clearValue store the new state
 * before they raise Change, so a handler reads the new state.
 */
#include "ui/DatePicker.h"

#include "ui/Colors.h"
#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Locale.h"

namespace ui {

namespace {

constexpr Control::Traits kDatePickerTraits{Control::HasAll, kColorWindowBackground, kColorWindowText};

} // namespace

DatePicker::DatePicker() : Control(kDatePickerTraits), m_value(com::Date::now()) {}

std::string DatePicker::typeName() const { return "DTPicker"; }

void DatePicker::setValue(com::Date value) {
    // clearValue leaves the old date in m_value, so m_hasValue is tested too: setting that same
    // date again restores the value and raises Change.
    if (value == m_value && m_hasValue)
        return;
    m_value = value;
    m_hasValue = true;
    Change.raise();
}

void DatePicker::clearValue(std::string shownInstead) {
    // The text is stored before the test, so a second call replaces it without raising Change.
    m_shownInstead = std::move(shownInstead);
    if (!m_hasValue)
        return;
    m_hasValue = false;
    Change.raise();
}

void DatePicker::setFormat(int16_t format) {
    if (format < kFormatShortDate || format > kFormatCustom)
        com::raise(com::err::InvalidPropertyValue, "DTPicker");
    m_format = format;
}

std::string DatePicker::shownText() const {
    if (!m_hasValue)
        return m_shownInstead;
    const auto& locale = os::Locale::current();
    if (m_format == kFormatTime)
        return locale.timeText(m_value);
    if (m_format == kFormatCustom && !m_customFormat.empty())
        return com::formatDate(m_value, m_customFormat);
    // Reached for the short date, and for the custom format while CustomFormat is empty.
    return locale.shortDateText(m_value);
}

void DatePicker::dateChosenByUser(com::Date date) { setValue(date); }

void DatePicker::writeTreeValue(std::string& out) const {
    out += ' ';
    appendQuoted(out, shownText());
}

const com::DispatchTable& DatePicker::dispatchTable() const {
    return detail::classTable<DatePicker>(kDatePickerTraits.members, [](auto& t) {
        detail::property<&DatePicker::value, &DatePicker::setValue>(t, "Value");
        detail::property<&DatePicker::format, &DatePicker::setFormat>(t, "Format");
        detail::property<&DatePicker::customFormat, &DatePicker::setCustomFormat>(t, "CustomFormat");
    });
}

} // namespace ui
