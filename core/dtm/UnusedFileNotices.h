#pragma once
// The definition files of a device type that the lookup passed over, each named to the user once
// with its reason: a file saved under another major version or language would otherwise lie
// unused without a word. One per DTM instance; its parameter manager holds it.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

namespace PandevDtm {

class UnusedFileNotices {
public:
    // A line for each file of the kind in the directory that the lookup with these arguments does
    // not take and that was not named before ("The status texts file 26_5_2_9_dgn.xml of the
    // device type is not used: it is made for major version 2, ..."), joined by "\r\n"; empty when
    // there is none new.
    std::string newLines(std::string_view kind, std::string_view directory, int32_t manufacturerId,
                         int32_t deviceType, int16_t languageId, int16_t defaultLanguageId,
                         std::string_view versionText);

    // What a file of the kind holds, as the lines name it: "command definitions", "status texts",
    // "screen descriptions".
    static std::string kindText(std::string_view kind);

private:
    std::unordered_set<std::string> m_named;
};

} // namespace PandevDtm
