/*
 * Reads the major number off a version text, counting the dots first so that "1.2.3" never reaches
 * the conversion.
 */
#include "core/dtm/PandevResources.h"

#include "com/Conversions.h"
#include "com/Variant.h"

#include <algorithm>

namespace PandevDtm {

int16_t MajorVersionNumber(std::string_view versionText) {
    if (std::count(versionText.begin(), versionText.end(), '.') != 1) {
        return 1;
    }
    return com::CInt(com::Variant(std::string(versionText.substr(0, versionText.find('.')))));
}

} // namespace PandevDtm
