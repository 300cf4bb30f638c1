#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace PandevDtm {

// The audit-trail document of one event: an entry whose event description is the text alone for
// a negative command number, else "HART Command: <number> (<text>)". Empty when it cannot be
// written.
std::string AuditTrailEvent(int16_t commandNumber, std::string_view text);

} // namespace PandevDtm
