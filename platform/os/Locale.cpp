/*
 * Keeps one set of regional formats and renders dates with them through com. Changes to the
 * separator, the short date or the full time are passed on to com at once, while the short time
 * format stays here.
 */
#include "os/Locale.h"

#include "com/Conversions.h"

namespace os {

Locale::Locale() {
    reset();
}

Locale& Locale::current() {
    static Locale locale;
    return locale;
}

void Locale::setDecimalSeparator(char separator) {
    decimalSeparator_ = separator;
    com::setDecimalSeparator(separator);
}

void Locale::setShortDateFormat(std::string pattern) {
    shortDateFormat_ = std::move(pattern);
    com::setDateFormats(shortDateFormat_, timeFormat_);
}

void Locale::setTimeFormat(std::string pattern) {
    timeFormat_ = std::move(pattern);
    com::setDateFormats(shortDateFormat_, timeFormat_);
}

// setShortDateFormat comes last because it hands both patterns to com, so timeFormat_ must already
// be set.
void Locale::reset() {
    setDecimalSeparator('.');
    shortTimeFormat_ = "h:mm tt";
    timeFormat_ = "h:mm:ss tt";
    setShortDateFormat("M/d/yyyy");
}

std::string Locale::shortDateText(com::Date date) const {
    return com::formatDate(date, shortDateFormat_);
}

std::string Locale::shortTimeText(com::Date date) const {
    return com::formatDate(date, shortTimeFormat_);
}

std::string Locale::timeText(com::Date date) const {
    return com::formatDate(date, timeFormat_);
}

} // namespace os
