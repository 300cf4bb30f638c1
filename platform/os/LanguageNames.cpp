/*
 * Finds a language's native name by cutting the id down to its primary part and binary-searching a
 * constant table, which works only while the rows stay sorted by id.
 */
#include "os/LanguageNames.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace os {

namespace {

constexpr long kPrimaryLanguageMask = 0x3FF;

// By primary language id, ascending.
constexpr std::array<std::pair<long, std::string_view>, 24> kNativeNames = {{
    {1, "\u0627\u0644\u0639\u0631\u0628\u064A\u0629"},
    {4, "\u4E2D\u6587"},
    {5, "\u010De\u0161tina"},
    {6, "dansk"},
    {7, "Deutsch"},
    {8, "\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"},
    {9, "English"},
    {10, "espa\u00F1ol"},
    {11, "suomi"},
    {12, "fran\u00E7ais"},
    {13, "\u05E2\u05D1\u05E8\u05D9\u05EA"},
    {14, "magyar"},
    {16, "italiano"},
    {17, "\u65E5\u672C\u8A9E"},
    {18, "\uD55C\uAD6D\uC5B4"},
    {19, "Nederlands"},
    {20, "norsk"},
    {21, "polski"},
    {22, "portugu\u00EAs"},
    {24, "rom\u00E2n\u0103"},
    {25, "\u0440\u0443\u0441\u0441\u043A\u0438\u0439"},
    {29, "svenska"},
    {31, "T\u00FCrk\u00E7e"},
    {36, "sloven\u0161\u010Dina"},
}};

} // namespace

std::string nativeLanguageName(long languageId) {
    const long primary = languageId & kPrimaryLanguageMask;
    // The search stops at the first row whose id is not below primary, so a hit still has to be
    // confirmed: 1031 & 0x3FF is 7 and lands on its own row, while 15 lands on the row for 16 and
    // yields an empty name.
    const auto it = std::lower_bound(kNativeNames.begin(), kNativeNames.end(), primary,
                                     [](const auto& entry, long id) { return entry.first < id; });
    if (it == kNativeNames.end() || it->first != primary)
        return {};
    return std::string(it->second);
}

} // namespace os
