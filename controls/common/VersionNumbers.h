#pragma once
// The major and minor numbers of a definition file's version text ("<major>.<minor>"), as the
// editors read them into their file bar when they start, from a loaded document, and when they
// build the version text of a save. Free functions without state.

#include <cstdint>
#include <string_view>

namespace controls {

// With exactly one "." the part before it as a 16-bit whole number, otherwise 1. A part that is
// no number raises 13, one beyond 16 bits 6: "2.13" gives 2, "3", "1.2.3" and "" give 1.
int16_t MajorVersionNumber(std::string_view versionText);

// With exactly one "." the part after it as a 16-bit whole number, otherwise 0; the same errors.
// "1.0" gives 0, "2.13" 13, "3", "1.2.3" and "" give 0, "1.x" raises 13.
int16_t MinorVersionNumber(std::string_view versionText);

} // namespace controls
