#pragma once

#include <string>

namespace os {

// The local time of day as the trace files show it: hours and minutes without leading zeros,
// seconds with two digits, the locale's decimal separator and three decimals ("9:5:07.250").
// No field is rounded up into the next one: 0.2 s before midnight is "23:59:59.800".
std::string timeOfDayText();

} // namespace os
