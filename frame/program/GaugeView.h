#pragma once
// `pandev-frame gauge`: the bar gauge alone, on a bare surface, as a host and a user meet it: a
// new gauge of the given size, its properties set by name in their order, then each drag with the
// left button from one point to another (gauge pixels). Printed: the properties, the tree of the
// gauge with what each part drew, and the events the gauge raised.

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frame {

struct GaugeDrag {
    float x1 = 0;
    float y1 = 0;
    float x2 = 0;
    float y2 = 0;

    // "X1,Y1>X2,Y2" in pixels; nothing for another shape.
    static std::optional<GaugeDrag> parse(std::string_view text);
};

struct GaugeJob {
    // Width and height in pixels; a new gauge's size without it.
    std::optional<std::pair<float, float>> size;
    // "NAME=VALUE", "NAME(i)=VALUE" for a zone's property.
    std::vector<std::string> sets;
    std::vector<GaugeDrag> drags;
};

class GaugeView {
public:
    enum class Outcome { Shown, Failed };
    // The largest width or height the command line takes.
    static constexpr int kMostPixels = 100000;

    explicit GaugeView(const GaugeJob& job) : m_job(job) {}
    // Prints to out; a put the gauge refuses goes to err with its reason and fails the view.
    Outcome run(std::ostream& out, std::ostream& err);

    // "NAME=VALUE" or "NAME(i)=VALUE" with a name of letters; false for another shape.
    static bool validSet(std::string_view text);

private:
    const GaugeJob& m_job;
};

} // namespace frame
