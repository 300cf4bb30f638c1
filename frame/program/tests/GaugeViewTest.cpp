// `pandev-frame gauge` as a user runs it: settings by name, a drag in pixels, what is printed.
#include "frame/program/GaugeView.h"

#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace frame {
namespace {

TEST(GaugeViewTest, ADragOnTheKnobMovesTheSliderAndPrintsItsEvents) {
    GaugeJob job;
    // A width of 321 gives columns 0 to 320, so the drag ending at x = 160 stops exactly midway,
    // at 500 of 0 .. 1000.
    job.size = std::pair{321.0f, 80.0f};
    job.sets = {"ZoneColor(1)=255", "ShowSlider=True"};
    job.drags = {*GaugeDrag::parse("10,50>160,50"), *GaugeDrag::parse("155,50>400,50")};
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(GaugeView(job).run(out, err), GaugeView::Outcome::Shown);
    const auto text = out.str();
    EXPECT_NE(text.find("SliderValue = 500\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Zone(1) = 0 .. 1000 &HFF\n"), std::string::npos) << text;
    // One unbroken string also fixes what is absent: the second drag, ending at 400 beyond the
    // width, gives a change at the same 500 but no scroll.
    EXPECT_NE(text.find("--- events ---\ndrag 10,50>160,50\nSliderScroll(500)\nSliderChange(500)\n"
                        "drag 155,50>400,50\nSliderChange(500)\n"),
              std::string::npos)
        << text;
    EXPECT_TRUE(err.str().empty());
}

TEST(GaugeViewTest, StepsOfAnotherShapeAreRefused) {
    // In turn: no end point, no y, a letter for a number, a third coordinate.
    for (const char* drag : {"10,50", "10>20", "a,1>2,3", "1,2>3,4,5"})
        EXPECT_FALSE(GaugeDrag::parse(drag)) << drag;
    // In turn: no name, no value, index 256, a space in the name, an unclosed parenthesis.
    for (const char* set : {"=1", "Zones", "ZoneColor(256)=1", "Zone Color=1", "ZoneEnd(1=2"})
        EXPECT_FALSE(GaugeView::validSet(set)) << set;
    EXPECT_TRUE(GaugeView::validSet("ZoneEnd(2)=830"));
}

} // namespace
} // namespace frame
