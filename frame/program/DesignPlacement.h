#pragma once
// Where a designer step puts a new control: KIND:KEY[@X,Y][>CONTAINER], as the layout subcommand
// and the designer page's steps both take it.

#include <string>
#include <string_view>

namespace frame {

struct DesignPlacement {
    std::string kind;
    std::string key;
    float x = 0;
    float y = 0;
    std::string container;

    // False for a text without kind or key, or with a point that is no pair of numbers.
    static bool parse(std::string_view text, DesignPlacement& placement);
};

// The whole text as one number, nothing before or after it.
bool parseStepNumber(std::string_view text, float& value);

} // namespace frame
