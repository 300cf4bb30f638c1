// The bar gauge as a host and a user meet it: its properties by DISPID, its drawing as the
// display lists of the gauge, band and knob, the slider drag with real mouse input, its bag.
#include "DialMeter/Gauge.h"

#include "DialMeter/Registration.h"

#include "ui/PropertyBag.h"
#include "ui/UserInput.h"

#include "com/ClassRegistry.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "os/Debugger.h"
#include "testenv/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace DialMeter {
namespace {

using ui::DisplayList;

// Twips to a pixel: Move takes twips, while the tests reckon in pixels.
constexpr float kTwips = 15;

// A new gauge (InitProperties run) of W x H pixels.
std::shared_ptr<Gauge> newGauge(float widthPixels = 321, float heightPixels = 80) {
    // The default 321 x 80 pixels give round numbers: the bar is 321 - 2 * 10 = 301 long, the band
    // is 20 high, and the 21 pixel knob has 300 pixels of travel.
    auto gauge = Gauge::create();
    gauge->InitProperties();
    gauge->Move(0, 0, widthPixels * kTwips, heightPixels * kTwips);
    return gauge;
}

// The whole display list as text, so that one comparison checks shapes, coordinates, colours and
// drawing order together.
std::vector<std::string> linesOf(const ui::UserControl& control) {
    std::vector<std::string> lines;
    for (const auto& item : control.displayList().items())
        lines.push_back(DisplayList::text(item));
    return lines;
}

// The pointers aim into the control's own display list: read them before the control draws again.
std::vector<const DisplayList::Item*> itemsOf(const ui::UserControl& control, DisplayList::Kind kind) {
    std::vector<const DisplayList::Item*> items;
    for (const auto& item : control.displayList().items())
        if (item.kind == kind)
            items.push_back(&item);
    return items;
}

// The number of the error that the step raises, or 0 when it succeeds, so a case table can hold 0
// for a put that must work.
long errorOf(const std::function<void()>& step) {
    const auto error = com::trap(step);
    return error ? error->number() : 0;
}

// Puts through the DISPID, as a host does, rather than through the C++ setter; a zone number
// travels in args, apart from the value.
void put(Gauge& gauge, int32_t dispid, const com::Variant& value, std::vector<com::Variant> args = {}) {
    gauge.invokePutById(dispid, args, value);
}

com::Variant get(Gauge& gauge, int32_t dispid, std::vector<com::Variant> args = {}) {
    return gauge.invokeById(dispid, args);
}

// Records both slider events in one list, so that their order relative to each other can be
// checked too. The handlers capture this, so an Events object must stay where it was built and
// must not be copied.
struct Events {
    std::vector<std::string> raised;
    com::Connection scroll;
    com::Connection change;

    explicit Events(Gauge& gauge) {
        scroll = gauge.SliderScroll.connect([this](float v) { raised.push_back("SliderScroll(" + com::CStr(v) + ")"); });
        change = gauge.SliderChange.connect([this](float v) { raised.push_back("SliderChange(" + com::CStr(v) + ")"); });
    }
};

// Creates the gauge through the registry and not with newGauge, so the factory's own
// InitProperties call is what supplies the values checked here.
TEST(GaugeTest, ANewGaugeHasItsDefaultsAndTheRegistryMakesOneNew) {
    com::ClassRegistry registry;
    registerClasses(registry);
    auto gauge = registry.createAs<Gauge>(Gauge::kClassId);
    EXPECT_EQ(registry.classIdOf("DialMeter.Gauge"), Gauge::kClassId);
    EXPECT_EQ(gauge->width(), 4800);
    EXPECT_EQ(gauge->height(), 1155);
    struct Case {
        Gauge::DispId dispid;
        com::Variant expected;
    };
    const Case cases[] = {
        {Gauge::DispCurrentValue, 0.0f},        {Gauge::DispSliderValue, 0.0f},   {Gauge::DispScaleValueMin, 0.0f},
        {Gauge::DispScaleValueMax, 100.0f},     {Gauge::DispScaleDivisionMajor, 10.0f},
        {Gauge::DispScaleDivisionMinor, 5.0f},  {Gauge::DispBarHeight, 0.5f},     {Gauge::DispBorder, 10.0f},
        {Gauge::DispZones, uint8_t{3}},         {Gauge::DispShowSlider, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(com::Hex(c.dispid));
        // Compared as text, since the expected values are of several types: float, byte and
        // Boolean.
        EXPECT_EQ(com::CStr(get(*gauge, c.dispid)), com::CStr(c.expected));
    }
    // Zone 2 is the last of the three default zones.
    EXPECT_EQ(com::CLng(get(*gauge, Gauge::DispZoneColor, {uint8_t{2}})), 65280);
    std::vector<com::Variant> none;
    // One above DispCurrentValue, the highest DISPID of the gauge, so no member answers to it.
    EXPECT_EQ(errorOf([&] { gauge->invokeById(0x6803000D, none); }), com::err::MemberNotSupported);
}

// The clamp belongs to the setter. ReadProperties takes the stored number as it is, so 1500
// survives a load though a put of 1500 gives 1000.
TEST(GaugeTest, CurrentValueClampsToPerMilleOnPutButNotFromABag) {
    struct Case {
        float put;
        float shown;
    };
    // NaN needs its own case because it fails every ordered comparison, so a plain pair of range
    // checks would let it through.
    const Case cases[] = {{-5, 0}, {1500, 1000}, {std::numeric_limits<float>::quiet_NaN(), 0}, {250.5f, 250.5f}};
    auto gauge = newGauge();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.put);
        put(*gauge, Gauge::DispCurrentValue, c.put);
        EXPECT_EQ(gauge->CurrentValue(), c.shown);
    }
    ui::PropertyBag bag;
    bag.WriteProperty("CurrentValue", 1500.0f);
    auto loaded = Gauge::create();
    loaded->ReadProperties(bag);
    EXPECT_EQ(loaded->CurrentValue(), 1500);
}

// With the default divisions of 10 and 5 a minor step is 10 / 5 = 2. The left end 3 is 1.5 steps
// and goes toward zero to 2, the right end 99 is 49.5 steps and goes up to 100.
TEST(GaugeTest, ScaleEndsRoundToWholeMinorStepsAndAFailedPutKeepsTheEnd) {
    struct Case {
        Gauge::DispId end;
        float put;
        float stored;
        long error;
    };
    // For -3, which is -1.5 steps, toward zero and upward agree on -2, so both ends store the
    // same. 1e12 is 5e11 steps, more than a Long holds, and NaN fails in the same way; the stored
    // column then shows the old end.
    const Case cases[] = {
        {Gauge::DispScaleValueMin, 3, 2, 0},   {Gauge::DispScaleValueMin, -3, -2, 0},
        {Gauge::DispScaleValueMax, 99, 100, 0}, {Gauge::DispScaleValueMax, -3, -2, 0},
        {Gauge::DispScaleValueMax, 1e12f, 100, com::err::Overflow},
        {Gauge::DispScaleValueMin, std::numeric_limits<float>::quiet_NaN(), 0, com::err::Overflow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.put);
        // A new gauge for each case, so that the end kept after a failed put is the default and
        // not the result of an earlier case.
        auto gauge = newGauge();
        EXPECT_EQ(errorOf([&] { put(*gauge, c.end, c.put); }), c.error);
        EXPECT_EQ(com::CSng(get(*gauge, c.end)), c.stored);
    }
    auto gauge = newGauge();
    // The put of 0 itself is accepted; the error comes later, when an end is rounded and the step
    // has to be worked out.
    put(*gauge, Gauge::DispScaleDivisionMinor, 0.0f);
    EXPECT_EQ(errorOf([&] { put(*gauge, Gauge::DispScaleValueMax, 24.0f); }), com::err::DivisionByZero);
    EXPECT_EQ(gauge->ScaleValueMax(), 100);
}

// Shrinking cuts zones off the end and growing appends default ones, so zones 0 and 1 keep their
// values while zone 2 loses its end of 830.
TEST(GaugeTest, ZonesResizeKeepingTheZonesThatStayAndRefuseABadIndexOrNone) {
    auto gauge = newGauge();
    put(*gauge, Gauge::DispZoneBegin, 170.0f, {uint8_t{1}});
    put(*gauge, Gauge::DispZoneColor, 255, {uint8_t{0}});
    put(*gauge, Gauge::DispZoneEnd, 830.0f, {uint8_t{2}});
    // Down to two and back to three: the zone numbered 2 is a new one afterwards.
    put(*gauge, Gauge::DispZones, uint8_t{2});
    put(*gauge, Gauge::DispZones, uint8_t{3});
    EXPECT_EQ(gauge->ZoneColor(0), 255);
    EXPECT_EQ(gauge->ZoneBegin(1), 170);
    EXPECT_EQ(gauge->ZoneBegin(2), 0);
    EXPECT_EQ(gauge->ZoneEnd(2), 1000);
    EXPECT_EQ(gauge->ZoneColor(2), 65280);

    EXPECT_EQ(errorOf([&] { get(*gauge, Gauge::DispZoneBegin, {uint8_t{5}}); }), com::err::SubscriptOutOfRange);
    // With three zones, 3 is the first number out of range.
    EXPECT_EQ(errorOf([&] { put(*gauge, Gauge::DispZoneEnd, 5.0f, {uint8_t{3}}); }), com::err::SubscriptOutOfRange);
    EXPECT_EQ(errorOf([&] { put(*gauge, Gauge::DispZones, uint8_t{0}); }), com::err::SubscriptOutOfRange);
    EXPECT_EQ(gauge->Zones(), 3);
}

// Major 4 split into 4 minor divisions gives a step of 1, so 0 to 24 takes 25 ticks. Labels stand
// at each multiple of 4, from 0 to 24, which makes 7.
TEST(GaugeTest, AScaleOf24WholeStepsDrawsTwentyFiveTicksAndCentredLabels) {
    auto gauge = newGauge();
    gauge->setScaleDivisionMajor(4);
    gauge->setScaleDivisionMinor(4);
    gauge->setScaleValueMax(24);
    gauge->Refresh();
    const auto ticks = itemsOf(*gauge, DisplayList::Kind::Line);
    const auto labels = itemsOf(*gauge, DisplayList::Kind::Text);
    ASSERT_EQ(ticks.size(), 25u);
    ASSERT_EQ(labels.size(), 7u);
    // The width less the default border of 10 on both sides.
    const float length = 321 - 20;
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i]->x1, 10 + length * static_cast<float>(i) / 24, 1e-3) << i;
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i]->text, std::to_string(4 * i));
        // Label i belongs to tick 4 * i, and the middle of its text box must lie on that tick.
        EXPECT_NEAR((labels[i]->x1 + labels[i]->x2) / 2, ticks[4 * i]->x1, 1e-3);
        EXPECT_EQ(labels[i]->y1, 80 - 13 + 2);
    }
    // Major ticks run down to the label row, minor ones to the middle of the band.
    EXPECT_EQ(DisplayList::text(*ticks[0]), "line (10,61)-(10,67) &H80000012");
    // Halfway between the tick's top at 61 and the major tick's end at 67.
    EXPECT_EQ(ticks[1]->y2, 64);
}

// The default step of 2 would turn a put of 1 into 0, but a loaded 1 stays. The ticks then stand
// at 1, 3, 5 and so on to 21, and as none of these is a multiple of 10 no label is drawn.
TEST(GaugeTest, ALoadedScaleIsNotRoundedAndLabelsOnlyWholeMajorMultiples) {
    ui::PropertyBag bag;
    bag.WriteProperty("ScaleValueMin", 1.0f);
    bag.WriteProperty("ScaleValueMax", 21.0f);
    auto gauge = Gauge::create();
    // Sized by hand, because this gauge comes from create() and ReadProperties without
    // InitProperties.
    gauge->Move(0, 0, 321 * kTwips, 80 * kTwips);
    gauge->ReadProperties(bag);
    gauge->Refresh();
    const auto ticks = itemsOf(*gauge, DisplayList::Kind::Line);
    ASSERT_EQ(ticks.size(), 11u);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i]->x1, 10 + 301.0f * static_cast<float>(2 * i) / 20, 1e-3) << i;
    EXPECT_TRUE(itemsOf(*gauge, DisplayList::Kind::Text).empty());
}

// At 500 per mille the fill covers 150.5 of the 301 pixels, from 10 to 160.5, and the rest runs on
// to 311. At 0 there is no blue rectangle, not even an empty one.
TEST(GaugeTest, TheBarFillsItsShareInBlueAndTheRestInTheForegroundColour) {
    auto gauge = newGauge();
    // Equal ends leave the scale no extent, which keeps ticks, labels and zones out of the list
    // and lets the whole of it be compared.
    gauge->setScaleValueMin(50);
    gauge->setScaleValueMax(50);
    gauge->Refresh();
    // A scale without extent draws only the bar (the band draws itself).
    EXPECT_EQ(linesOf(*gauge), (std::vector<std::string>{"rect (10,0)-(311,40) &H80000012"}));
    put(*gauge, Gauge::DispCurrentValue, 500.0f);
    // There is no Refresh before this check: the put must redraw the gauge by itself.
    EXPECT_EQ(linesOf(*gauge),
              (std::vector<std::string>{"rect (10,0)-(160.5,40) &HFF0000", "rect (160.5,0)-(311,40) &H80000012"}));
}

// Follows one whole drag, then makes sure that the right button, a press beside the knob and a put
// of the value raise nothing.
TEST(GaugeTest, ADragMovesTheKnobAndReportsEachAcceptedStepThenTheRelease) {
    auto gauge = newGauge();
    Events events(*gauge);
    using ui::UserInput;
    // The band spans y 40 to 60 and the knob x 0 to 21, so (10, 50) is on the knob.
    ASSERT_TRUE(UserInput::mouseDownAt(*gauge, 1, 0, 10, 50));
    EXPECT_EQ(UserInput::mouseCapture(), gauge->slider()->knob());
    UserInput::mouseMove(*gauge, 1, 0, 160, 50);
    EXPECT_EQ(gauge->slider()->KnobLeft(), 150);
    // The knob moved 160 - 10 = 150 of its 300 pixels of travel, and 150 * 1000 / 300 = 500.
    EXPECT_EQ(gauge->SliderValue(), 500);
    // The knob would end at 150 + 160 + 21 = 331, beyond 321, so the step is refused and the last
    // accepted x stays 160.
    UserInput::mouseMove(*gauge, 1, 0, 320, 50); // past the right end
    // Measured from that 160 the shift is 0, which counts as an accepted step and raises
    // SliderScroll again with the same 500.
    UserInput::mouseMove(*gauge, 1, 0, 160, 58); // straight down
    UserInput::mouseUp(*gauge, 1, 0, 160, 58);
    EXPECT_EQ(gauge->slider()->KnobLeft(), 150);
    EXPECT_EQ(events.raised, (std::vector<std::string>{"SliderScroll(500)", "SliderScroll(500)", "SliderChange(500)"}));
    EXPECT_EQ(UserInput::mouseCapture(), nullptr);

    events.raised.clear();
    UserInput::mouseDownAt(*gauge, 2, 0, 155, 50); // the right button on the knob
    UserInput::mouseMove(*gauge, 2, 0, 200, 50);
    UserInput::mouseUp(*gauge, 2, 0, 200, 50);
    // The knob now covers 150 to 171, so a left press at 100 misses it and starts no drag.
    UserInput::mouseDownAt(*gauge, 1, 0, 100, 50); // the groove beside the knob
    UserInput::mouseMove(*gauge, 1, 0, 120, 50);
    UserInput::mouseUp(*gauge, 1, 0, 120, 50);
    put(*gauge, Gauge::DispSliderValue, 1000.0f);
    // The value 1000 puts the knob at the end of its travel, 321 - 21 = 300.
    EXPECT_EQ(gauge->slider()->KnobLeft(), 300);
    EXPECT_TRUE(events.raised.empty());
}

// Fixes the order as well as the lines, because later lines overdraw the corners of earlier ones.
TEST(GaugeTest, TheGrooveAndTheKnobDrawTheirLinesInOrder) {
    auto gauge = newGauge();
    const auto& band = *gauge->slider();
    ASSERT_EQ(band.ScaleWidth(), 321);
    ASSERT_EQ(band.ScaleHeight(), 20);
    // The band is filled first, then the groove between y 4 and 16, which are 4.5 and 15.5 rounded
    // to even; its black inside lies 2 pixels further in on each side.
    EXPECT_EQ(linesOf(band), (std::vector<std::string>{
                                 "rect (0,0)-(321,20) &H8000000F",
                                 "rect (2,6)-(319,14) &H0",
                                 "line (2,5)-(320,5) &H80000015",
                                 "line (1,5)-(1,15) &H80000015",
                                 "line (1,15)-(320,15) &H80000016",
                                 "line (320,5)-(320,16) &H80000016",
                                 "line (0,4)-(321,4) &H80000010",
                                 "line (0,4)-(0,16) &H80000010",
                                 "line (0,16)-(322,16) &H80000014",
                                 "line (321,4)-(321,16) &H80000014",
                             }));
    // The knob is 21 pixels wide and as high as the band, so its last column is 20, its last row
    // 19 and its grip line stands at 10 and 11.
    EXPECT_EQ(linesOf(*band.knob()), (std::vector<std::string>{
                                         "line (0,0)-(20,0) &H80000016",
                                         "line (0,0)-(0,19) &H80000016",
                                         "line (0,19)-(21,19) &H80000015",
                                         "line (20,0)-(20,19) &H80000015",
                                         "line (1,1)-(19,1) &H80000014",
                                         "line (1,1)-(1,18) &H80000014",
                                         "line (1,18)-(20,18) &H80000010",
                                         "line (19,1)-(19,18) &H80000010",
                                         "line (10,2)-(10,17) &H80000010",
                                         "line (11,3)-(11,18) &H80000014",
                                     }));
}

// The bar height is stored under the key VerticalSplit, so the key name matters to saved forms. Of
// the zones only their number is stored, and the slider value not at all.
TEST(GaugeTest, ASavedGaugeLoadsItsNineKeysButNotItsZonesOrSlider) {
    auto gauge = newGauge();
    // Values unlike the defaults of 10, 5 and 0.5, so that a key left unread would show.
    gauge->setScaleDivisionMajor(4);
    gauge->setScaleDivisionMinor(2);
    gauge->setBarHeight(0.3f);
    gauge->setZoneColor(1, 255);
    gauge->setSliderValue(400);
    gauge->setShowSlider(false);
    ui::PropertyBag bag;
    gauge->WriteProperties(bag);
    std::vector<std::string> keys;
    for (const auto& entry : bag.entries())
        keys.push_back(entry.name + "=" + com::CStr(entry.value));
    EXPECT_EQ(keys, (std::vector<std::string>{"CurrentValue=0", "ScaleValueMin=0", "ScaleValueMax=100",
                                              "ScaleDivisionMajor=4", "ScaleDivisionMinor=2", "VerticalSplit=0.3",
                                              "Border=10", "Zones=3", "ShowSlider=False"}));
    auto loaded = Gauge::create();
    loaded->ReadProperties(bag);
    EXPECT_EQ(loaded->ScaleDivisionMajor(), 4);
    EXPECT_EQ(loaded->ScaleDivisionMinor(), 2);
    EXPECT_EQ(loaded->BarHeight(), 0.3f);
    EXPECT_FALSE(loaded->ShowSlider());
    EXPECT_EQ(loaded->Zones(), 3);
    // Zone 1 had colour 255 when the gauge was saved; it comes back with the default.
    for (uint8_t i = 0; i < 3; ++i)
        EXPECT_EQ(loaded->ZoneColor(i), 65280);
    EXPECT_EQ(loaded->SliderValue(), 0);
}

// The cases go in through a bag, as loading does not round or refuse the scale, so the drawing has
// to cope with whatever was stored.
TEST(GaugeTest, AnUnusableScaleOrBandDrawsAndDragsNothingInsteadOfHanging) {
    struct Case {
        const char* name;
        float major;
        float minor;
        float min;
        float max;
        size_t marks; // ticks and labels drawn
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"step 0", 0, 5, 0, 100, 0},      {"minor 0", 10, 0, 0, 100, 0}, {"negative step", -10, 5, 0, 100, 0},
        {"no number", nan, 5, 0, 100, 0}, {"too many ticks", 1, 1, 0, 20000, 0},
        // The first tick, then the step no longer moves the value on.
        {"step lost in a large end", 1, 1, 1e9f, 1e9f + 200, 1},
    };
    // The step is major / minor: 0 / 5 never advances, -10 / 5 runs away from the end, and 20000
    // steps of 1 are more than are drawn. Near 1e9 neighbouring floats lie 64 apart, so adding 1
    // gives the same value again and drawing stops after one tick and its label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::PropertyBag bag;
        bag.WriteProperty("ScaleDivisionMajor", c.major);
        bag.WriteProperty("ScaleDivisionMinor", c.minor);
        bag.WriteProperty("ScaleValueMin", c.min);
        bag.WriteProperty("ScaleValueMax", c.max);
        auto gauge = Gauge::create();
        gauge->ReadProperties(bag);
        gauge->Refresh();
        EXPECT_EQ(itemsOf(*gauge, DisplayList::Kind::Line).size(), c.marks);
        EXPECT_EQ(itemsOf(*gauge, DisplayList::Kind::Text).size(), c.marks);
    }

    // A band no wider than the knob: the drag starts, but a step changes nothing.
    auto narrow = newGauge(21, 80);
    Events events(*narrow);
    ui::UserInput::mouseDownAt(*narrow, 1, 0, 5, 50);
    // Straight down on purpose: a shift to the right would already be refused at the band's end. A
    // shift of 0 gets as far as the travel, which is 21 - 21 = 0 here, and dividing by it would
    // give NaN.
    ui::UserInput::mouseMove(*narrow, 1, 0, 5, 55);
    EXPECT_EQ(narrow->slider()->KnobLeft(), 0);
    EXPECT_EQ(narrow->SliderValue(), 0);
    ui::UserInput::mouseUp(*narrow, 1, 0, 5, 55);
    // The press did start a drag, so the release still reports, with the unchanged value.
    EXPECT_EQ(events.raised, (std::vector<std::string>{"SliderChange(0)"}));

    // Groove edges stay within 16 bits on a band wider than they reach.
    auto wide = newGauge(40000, 80);
    const auto& groove = wide->slider()->displayList().items();
    ASSERT_GE(groove.size(), 2u);
    // Item 0 is the background and item 1 the inside of the groove, whose right side is 2 short of
    // the edge held at 32767.
    EXPECT_EQ(groove[1].x2, 32767 - 2);
}

// The handler raises while the drag step is reporting. The error must reach the debugger output
// and not the code that sent the mouse input.
TEST(GaugeTest, AFailureInAMouseHandlerEndsThatHandlerAlone) {
    auto gauge = newGauge();
    auto failing = gauge->SliderScroll.connect([](float) { com::raise(com::err::InvalidProcedureCall, "host"); });
    // In place before the drag, so that the line written for the failure is caught.
    os::Debugger::Capture debugger;
    ui::UserInput::mouseDownAt(*gauge, 1, 0, 10, 50);
    EXPECT_TRUE(ui::UserInput::mouseMove(*gauge, 1, 0, 60, 50));
    // The knob is moved before SliderScroll is raised, so the step from 10 to 60 stands although
    // the listener failed.
    EXPECT_EQ(gauge->slider()->KnobLeft(), 50);
    ui::UserInput::mouseUp(*gauge, 1, 0, 60, 50);
    ASSERT_FALSE(debugger.lines().empty());
    EXPECT_NE(debugger.lines().front().find("FAILED"), std::string::npos);
}

} // namespace
} // namespace DialMeter
