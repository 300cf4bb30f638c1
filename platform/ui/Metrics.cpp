/*
 * Measures text without a screen by counting characters and lines and scaling fixed pixel sizes to
 * the font size. Both text measures split the text with forEachLine and convert through
 * scaledTwips.
 */
#include "ui/Metrics.h"

#include "com/Strings.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr double kReferenceFontSize = 8.25;
constexpr double kCharacterWidthPixels = 7;
constexpr double kLineHeightPixels = 13;

float scaledTwips(double referencePixels, double fontSize) {
    // Rounds to whole pixels before converting to twips: a line at 12 points is 13 * 12 / 8.25 =
    // 18.9, so 19 pixels or 285 twips.
    return static_cast<float>(std::round(referencePixels * fontSize / kReferenceFontSize) * Metrics::kTwipsPerPixel);
}

// Lines end at CR LF, CR or LF.
template <class Visit>
void forEachLine(std::string_view text, Visit visit) {
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\r' && text[at] != '\n')
            continue;
        visit(text.substr(start, at - start));
        // CR LF counts as one line end; without this skip it would add an empty line.
        if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
            ++at;
        start = at + 1;
    }
    // Runs even when nothing is left, so an empty text or a trailing line end still yields a line.
    visit(text.substr(start));
}

} // namespace

int Metrics::systemMetric(int index) {
    switch (index) {
    case kScrollArrowHeight: return 17;
    case kSmallIconHeight: return 16;
    default: return 0;
    }
}

float Metrics::textWidth(std::string_view text, double fontSize) {
    long widest = 0;
    forEachLine(text, [&](std::string_view line) { widest = std::max(widest, com::Len(line)); });
    return scaledTwips(static_cast<double>(widest) * kCharacterWidthPixels, fontSize);
}

float Metrics::textHeight(std::string_view text, double fontSize) {
    long lines = 0;
    forEachLine(text, [&](std::string_view) { ++lines; });
    return static_cast<float>(lines) * scaledTwips(kLineHeightPixels, fontSize);
}

} // namespace ui
