/*
 * Words the notices about definition files of a device type that the lookup leaves aside. Each
 * file of the kind is asked for its reason, and an empty reason means the file is taken. The
 * finished line is remembered in the object, so repeated calls return only what is new.
 */
#include "core/dtm/UnusedFileNotices.h"

#include "core/dtm/PandevTools.h"

namespace PandevDtm {

std::string UnusedFileNotices::kindText(std::string_view kind) {
    if (kind == CommandDefinitionKind)
        return "command definitions";
    if (kind == StatusTextKind)
        return "status texts";
    if (kind == ScreenDescriptionKind)
        return "screen descriptions";
    return std::string(kind);
}

std::string UnusedFileNotices::newLines(std::string_view kind, std::string_view directory, int32_t manufacturerId,
                                        int32_t deviceType, int16_t languageId, int16_t defaultLanguageId,
                                        std::string_view versionText) {
    std::string lines;
    for (const auto& name : DeviceXmlFilesOfKind(directory, kind, manufacturerId, deviceType)) {
        const std::string why = WhyDeviceXmlFileIsNotTaken(name, languageId, defaultLanguageId, versionText);
        if (why.empty())
            continue;
        std::string line = "The " + kindText(kind) + " file " + name + " of the device type is not used: " + why + ".";
        // The whole line is the key, so a file is named again once its reason reads differently.
        if (!m_named.insert(line).second)
            continue;
        lines += (lines.empty() ? "" : "\r\n") + line;
    }
    return lines;
}

} // namespace PandevDtm
