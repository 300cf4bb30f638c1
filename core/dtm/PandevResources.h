#pragma once

#include <cstdint>
#include <string_view>

namespace PandevDtm {

// The major number of a version text: with exactly one "." the part before it as a 16-bit whole
// number (a conversion error when it is none), otherwise 1. "2.1" gives 2, "3" and "1.2.3" give 1.
int16_t MajorVersionNumber(std::string_view versionText);

} // namespace PandevDtm
