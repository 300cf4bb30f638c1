/*
 * Splits a placement text from the outside in: the kind before the first colon, the container
 * after the arrow, the point after the at sign, and what remains is the key.
 */
#include "frame/program/DesignPlacement.h"

#include <charconv>

namespace frame {

bool parseStepNumber(std::string_view text, float& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Catches trailing text: "12px" converts to 12 but stops at the p, so it is refused.
    return error == std::errc() && end == text.data() + text.size();
}

bool DesignPlacement::parse(std::string_view text, DesignPlacement& placement) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return false;
    placement.kind = std::string(text.substr(0, colon));
    text = text.substr(colon + 1);
    // Cut off before the point is read, or "@10,20>Box" would leave "20>Box" as y and fail.
    if (const auto arrow = text.find('>'); arrow != std::string_view::npos) {
        placement.container = std::string(text.substr(arrow + 1));
        text = text.substr(0, arrow);
    }
    if (const auto at = text.find('@'); at != std::string_view::npos) {
        const auto point = text.substr(at + 1);
        const auto comma = point.find(',');
        if (comma == std::string_view::npos || !parseStepNumber(point.substr(0, comma), placement.x) ||
            !parseStepNumber(point.substr(comma + 1), placement.y))
            return false;
        text = text.substr(0, at);
    }
    placement.key = std::string(text);
    return !placement.key.empty();
}

} // namespace frame
