/*
 * Turns the day fraction of the current date value into time text.
 */
#include "os/TimeOfDay.h"

#include "com/Conversions.h"
#include "com/Date.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace os {

std::string timeOfDayText() {
    const double days = com::Date::now().value();
    // Dropping the sign keeps a negative value's time: -1.25 gives 0.25, which is 6 hours.
    const double fraction = std::fabs(days - std::trunc(days));
    // Whole milliseconds, so no field ever shows 60 or a rounding artefact.
    int64_t ms = std::llround(fraction * 86400000.0);
    // A fraction that rounds up to 86400000 would show hour 24; it stays at 23:59:59.999.
    ms = std::min<int64_t>(ms, 86400000 - 1);
    const int64_t hours = ms / 3600000;
    const int64_t minutes = ms / 60000 % 60;
    const double seconds = static_cast<double>(ms % 60000) / 1000.0;
    std::string text = std::to_string(hours);
    text += ':';
    text += std::to_string(minutes);
    text += ':';
    text += com::Format(seconds, "00.000");
    return text;
}

} // namespace os
