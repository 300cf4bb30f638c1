#pragma once

#include "com/Date.h"

#include <string>

namespace os {

// The user's regional settings: one process-wide setting, English (United States) by default.
// The decimal separator is handed on to com, which writes and reads numbers with it.
class Locale {
public:
    static Locale& current();

    char decimalSeparator() const { return decimalSeparator_; }
    // Patterns in the Windows picture notation (d dd M MM yy yyyy h hh H HH m mm s ss tt).
    const std::string& shortDateFormat() const { return shortDateFormat_; }
    const std::string& shortTimeFormat() const { return shortTimeFormat_; }
    // The full time format ("the system's time"), with seconds.
    const std::string& timeFormat() const { return timeFormat_; }

    void setDecimalSeparator(char separator);
    // The short date and the full time format are also the ones com uses when a date becomes text.
    void setShortDateFormat(std::string pattern);
    void setShortTimeFormat(std::string pattern) { shortTimeFormat_ = std::move(pattern); }
    void setTimeFormat(std::string pattern);
    // Back to English (United States).
    void reset();

    std::string shortDateText(com::Date date) const;
    std::string shortTimeText(com::Date date) const;
    std::string timeText(com::Date date) const;

private:
    Locale();

    char decimalSeparator_ = '.';
    std::string shortDateFormat_;
    std::string shortTimeFormat_;
    std::string timeFormat_;
};

} // namespace os
