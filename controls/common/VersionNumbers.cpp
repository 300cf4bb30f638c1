/*
 * Passes the major number on to PandevDtm and reads the minor number here, from the text after the
 * only dot.
 */
#include "common/VersionNumbers.h"

#include "core/dtm/PandevResources.h"

#include "com/Conversions.h"
#include "com/Variant.h"

#include <algorithm>
#include <string>

namespace controls {

int16_t MajorVersionNumber(std::string_view versionText) { return PandevDtm::MajorVersionNumber(versionText); }

int16_t MinorVersionNumber(std::string_view versionText) {
    // One dot exactly, so the find below always succeeds: "2.13" hands "13" to CInt.
    if (std::count(versionText.begin(), versionText.end(), '.') != 1)
        return 0;
    return com::CInt(com::Variant(std::string(versionText.substr(versionText.find('.') + 1))));
}

} // namespace controls
