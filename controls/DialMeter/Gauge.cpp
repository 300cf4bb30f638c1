/*
 * Draws a horizontal gauge: a value bar on top, an optional slider band below it, then a scale
 * band with colored zones, ticks and labels. Paint, Show and Resize all end in DrawGauge, while
 * setters of the bar, scale and zones store a value and repaint their own part at once, so drawing
 * always reads the current fields through geometry(). The bar, slider and zones are placed in
 * thousandths of their length; the scale limits and divisions have their own units and affect only
 * ticks and labels. A gauge comes from create(), and InitProperties or ReadProperties then fills
 * the fields that drawing needs. Automation callers reach the same setters through the dispatch
 * table.
 */
#include "DialMeter/Gauge.h"

#include "DialMeter/detail/Handlers.h"

#include "ui/Colors.h"
#include "ui/Metrics.h"
#include "ui/PropertyBag.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <cmath>
#include <utility>

namespace DialMeter {

namespace {

constexpr const char* kSource = "DialMeter.Gauge";
constexpr float kGaugeTwipsPerPixel = ui::Metrics::kTwipsPerPixel;
constexpr int32_t kColorBar = 0xFF0000; // blue
// More ticks than a scale band can show apart; a scale asking for them draws none.
constexpr double kMaxTicks = 10000;

float perMille(float value) {
    // NaN needs its own test: it compares false with both bounds and would otherwise pass through
    // into the drawing coordinates. Infinity is handled by the bounds and becomes 1000.
    if (std::isnan(value) || value < 0)
        return 0;
    return value > 1000 ? 1000 : value;
}

// Whether a number is whole, as the scale asks of a value over its major division.
bool isWhole(double value) { return std::isfinite(value) && value == std::trunc(value); }

} // namespace

// Vertical layout in pixels, computed afresh for each drawing pass. From top to bottom: the bar,
// the slider if shown, the scale band, then the label row between bandBottom and height. Minor
// ticks stop at midY, major ones run to bandBottom.
struct Gauge::Geometry {
    float width;      // W
    float height;     // H
    float barBottom;
    float bandTop;
    float bandBottom;
    float midY;
};

std::shared_ptr<Gauge> Gauge::create() {
    auto gauge = std::make_shared<Gauge>(Passkey{});
    gauge->setScaleMode(kScalePixels);
    // Measured after the switch to pixels, because geometry() subtracts it from a pixel height.
    gauge->m_labelHeight = gauge->TextHeight("100");
    gauge->m_zones.resize(1);
    gauge->m_ctlSlider = gauge->add<Slider>("ctlSlider");
    // Sized before it draws: InitProperties or ReadProperties lays it out and draws it first.
    gauge->Move(0, 0, kDefaultWidth, kDefaultHeight);
    // Connected last. The handlers need a shared_ptr that already owns the gauge, so this cannot
    // happen in the constructor, and they need m_ctlSlider to exist. It also keeps the Move above
    // from reaching UserControl_Resize and drawing too early.
    gauge->connectHandlers();
    return gauge;
}

Gauge::Gauge(Passkey) {}

std::string Gauge::typeName() const { return "Gauge"; }

void Gauge::connectHandlers() {
    // The handlers hold a weak pointer because the gauge itself holds their connections; a strong
    // one would tie its lifetime to its own handlers.
    std::weak_ptr<Gauge> weak = std::static_pointer_cast<Gauge>(shared_from_this());
    auto& c = m_connections;
    c.push_back(Resize.connect(detail::guarded(weak, "Gauge", "Resize", [](Gauge& g) { g.UserControl_Resize(); })));
    c.push_back(Paint.connect(detail::guarded(weak, "Gauge", "Paint", [](Gauge& g) { g.DrawGauge(); })));
    c.push_back(Show.connect(detail::guarded(weak, "Gauge", "Show", [](Gauge& g) { g.DrawGauge(); })));
    c.push_back(MouseDown.connect(detail::guarded(
        weak, "Gauge", "MouseDown",
        [](Gauge& g, int16_t b, int16_t s, float x, float y) { g.UserControl_MouseDown(b, s, x, y); })));
    c.push_back(MouseMove.connect(detail::guarded(
        weak, "Gauge", "MouseMove",
        [](Gauge& g, int16_t b, int16_t s, float x, float y) { g.UserControl_MouseMove(b, s, x, y); })));
    c.push_back(MouseUp.connect(detail::guarded(
        weak, "Gauge", "MouseUp",
        [](Gauge& g, int16_t b, int16_t s, float x, float y) { g.UserControl_MouseUp(b, s, x, y); })));
    // The band's events reach the gauge's own handlers with the band's place added.
    auto& band = *m_ctlSlider;
    // The slider's position is in twips, as Move receives it, while mouse coordinates here are in
    // pixels, hence the division before adding.
    const auto bandX = [](Gauge& g, float x) { return x + g.m_ctlSlider->left() / kGaugeTwipsPerPixel; };
    const auto bandY = [](Gauge& g, float y) { return y + g.m_ctlSlider->top() / kGaugeTwipsPerPixel; };
    c.push_back(band.MouseDown.connect(
        detail::guarded(weak, "Gauge", "ctlSlider_MouseDown", [=](Gauge& g, int16_t b, int16_t s, float x, float y) {
            g.UserControl_MouseDown(b, s, bandX(g, x), bandY(g, y));
        })));
    c.push_back(band.MouseMove.connect(
        detail::guarded(weak, "Gauge", "ctlSlider_MouseMove", [=](Gauge& g, int16_t b, int16_t s, float x, float y) {
            g.UserControl_MouseMove(b, s, bandX(g, x), bandY(g, y));
        })));
    c.push_back(band.MouseUp.connect(
        detail::guarded(weak, "Gauge", "ctlSlider_MouseUp", [=](Gauge& g, int16_t b, int16_t s, float x, float y) {
            g.UserControl_MouseUp(b, s, bandX(g, x), bandY(g, y));
        })));
}

// Properties.

void Gauge::setCurrentValue(float value) {
    m_currentValue = perMille(value);
    DrawBar();
}

void Gauge::setSliderValue(float value) {
    m_sliderValue = perMille(value);
    // The knob's left edge moves over the band's width less the knob's own, so at 1000 its right
    // edge meets the band's end. With a band of 200 and a knob of 20, a value of 500 puts the knob
    // at 90.
    const float travel = m_ctlSlider->ScaleWidth() - m_ctlSlider->KnobWidth();
    m_ctlSlider->setKnobLeft(travel * m_sliderValue / 1000);
}

float Gauge::minorStep() const {
    // Minor is the number of steps in one major division, not a distance: 10 and 5 give a step of
    // 2. A zero major is refused too, since it would give a zero step and the limit setters divide
    // by the step.
    if (m_scaleDivisionMinor == 0 || m_scaleDivisionMajor == 0)
        com::raise(com::err::DivisionByZero, kSource);
    return m_scaleDivisionMajor / m_scaleDivisionMinor;
}

void Gauge::setScaleValueMin(float value) {
    const float step = minorStep();
    // The limit is moved onto a whole multiple of the minor step, so that ticks counted from it
    // can meet the major divisions. With a step of 2, 7 becomes 6 here, while setScaleValueMax
    // turns 7 into 8.
    m_scaleValueMin = static_cast<float>(step * static_cast<double>(com::FixToLong(double(value) / step)));
    DrawScale();
}

void Gauge::setScaleValueMax(float value) {
    const float step = minorStep();
    m_scaleValueMax = static_cast<float>(step * static_cast<double>(com::CeilToLong(double(value) / step)));
    DrawScale();
}

void Gauge::setScaleDivisionMajor(float value) {
    // Limits already stored are not moved to the new step; they are fitted only when set. A caller
    // changing both should therefore set the divisions first.
    m_scaleDivisionMajor = value;
    DrawScale();
}

void Gauge::setScaleDivisionMinor(float value) {
    m_scaleDivisionMinor = value;
    DrawScale();
}

void Gauge::setBarHeight(float value) {
    m_barHeight = value;
    Refresh();
}

void Gauge::setZones(uint8_t count) {
    // Drawing code and callers rely on at least one zone, so zero is refused before the list
    // changes. Zones below the new count keep their settings, and nothing is redrawn here.
    if (count == 0)
        com::raise(com::err::SubscriptOutOfRange, kSource, "A gauge has at least one warning zone");
    m_zones.resize(count);
}

const WarningZone& Gauge::zone(uint8_t zoneNumber) const {
    // Zone numbers start at 0: with three zones, 0 to 2 are valid and 3 raises.
    if (zoneNumber >= m_zones.size())
        com::raise(com::err::SubscriptOutOfRange, kSource);
    return m_zones[zoneNumber];
}

WarningZone& Gauge::zone(uint8_t zoneNumber) {
    // Reuses the range check of the const overload. Casting const away is sound because this
    // overload runs only on a non-const gauge. Do not keep the reference across setZones, which
    // resizes the list.
    return const_cast<WarningZone&>(std::as_const(*this).zone(zoneNumber));
}

float Gauge::ZoneBegin(uint8_t zoneNumber) const { return zone(zoneNumber).ZoneBegin(); }
int32_t Gauge::ZoneColor(uint8_t zoneNumber) const { return zone(zoneNumber).ZoneColor(); }
float Gauge::ZoneEnd(uint8_t zoneNumber) const { return zone(zoneNumber).ZoneEnd(); }

void Gauge::setZoneBegin(uint8_t zoneNumber, float value) {
    zone(zoneNumber).setZoneBegin(value);
    // DrawScale repaints the zones itself, but returns before doing so when the scale limits are
    // equal. This call makes the change show in that case too.
    DrawZones();
    DrawScale();
}

void Gauge::setZoneColor(uint8_t zoneNumber, int32_t value) {
    zone(zoneNumber).setZoneColor(value);
    DrawZones();
    DrawScale();
}

void Gauge::setZoneEnd(uint8_t zoneNumber, float value) {
    zone(zoneNumber).setZoneEnd(value);
    DrawZones();
    DrawScale();
}

bool Gauge::ShowSlider() const { return m_ctlSlider->visible(); }

void Gauge::setShowSlider(bool show) {
    m_ctlSlider->setVisible(show);
    // Hiding or showing the slider moves the top of the scale band, so the whole gauge is laid out
    // and drawn again.
    UserControl_Resize();
}

// State.

void Gauge::InitProperties() {
    m_currentValue = 0;
    m_scaleValueMin = 0;
    m_scaleValueMax = 100;
    m_scaleDivisionMajor = 10;
    m_scaleDivisionMinor = 5;
    m_barHeight = 0.5f;
    m_border = 10;
    setZones(3);
    // Must stay last: it lays out and draws the gauge from all the fields set above.
    setShowSlider(true);
}

// Scale and bar fields are written directly because their setters would draw, and the limit
// setters would round, from a half-loaded state. The single layout and drawing comes from
// setShowSlider at the end, so it has to follow all other reads.
void Gauge::ReadProperties(ui::PropertyBag& bag) {
    m_currentValue = com::CSng(bag.ReadProperty("CurrentValue", 0.0f));
    m_scaleValueMin = com::CSng(bag.ReadProperty("ScaleValueMin", 0.0f));
    m_scaleValueMax = com::CSng(bag.ReadProperty("ScaleValueMax", 100.0f));
    m_scaleDivisionMajor = com::CSng(bag.ReadProperty("ScaleDivisionMajor", 10.0f));
    m_scaleDivisionMinor = com::CSng(bag.ReadProperty("ScaleDivisionMinor", 5.0f));
    m_barHeight = com::CSng(bag.ReadProperty("VerticalSplit", 0.5f));
    m_border = com::CSng(bag.ReadProperty("Border", 10.0f));
    setZones(com::CByte(bag.ReadProperty("Zones", uint8_t{3})));
    setShowSlider(com::CBool(bag.ReadProperty("ShowSlider", true)));
}

void Gauge::WriteProperties(ui::PropertyBag& bag) {
    // Names and defaults here must match those in ReadProperties. If a bag leaves out a value
    // equal to its default, a differing default there would load another value. Note that the bar
    // height is stored under "VerticalSplit".
    bag.WriteProperty("CurrentValue", m_currentValue, 0.0f);
    bag.WriteProperty("ScaleValueMin", m_scaleValueMin, 0.0f);
    bag.WriteProperty("ScaleValueMax", m_scaleValueMax, 100.0f);
    bag.WriteProperty("ScaleDivisionMajor", m_scaleDivisionMajor, 10.0f);
    bag.WriteProperty("ScaleDivisionMinor", m_scaleDivisionMinor, 5.0f);
    bag.WriteProperty("VerticalSplit", m_barHeight, 0.5f);
    bag.WriteProperty("Border", m_border, 10.0f);
    bag.WriteProperty("Zones", Zones(), uint8_t{3});
    bag.WriteProperty("ShowSlider", ShowSlider(), true);
}

// Layout and drawing.

Gauge::Geometry Gauge::geometry() const {
    Geometry g{};
    g.width = ScaleWidth();
    g.height = ScaleHeight();
    // m_barHeight is a share of the control's height: 0.5 of 100 pixels puts the bar's bottom at
    // 50. Without the slider, the scale band then starts at 51.
    g.barBottom = static_cast<float>(com::roundHalfEven(g.height * m_barHeight));
    g.bandTop = ShowSlider() ? static_cast<float>(com::roundHalfEven(g.height * (m_barHeight + m_sliderHeight)) + 1)
                             : g.barBottom + 1;
    g.bandBottom = g.height - m_labelHeight;
    g.midY = g.bandTop + (g.bandBottom - g.bandTop) / 2;
    return g;
}

float Gauge::barLength() const { return ScaleWidth() - 2 * m_border; }

// Maps thousandths to a pixel column inside the borders. With a width of 220 and a border of 10
// the bar is 200 long, so 500 lands at 110.
float Gauge::xOf(float perMilleValue) const { return m_border + perMilleValue * barLength() / 1000; }

void Gauge::UserControl_Resize() {
    const float h = ScaleHeight();
    // Pixel results are turned into twips for Move; width() is passed as it is, being in twips
    // already. The slider starts one pixel below the bar, matching barBottom in geometry().
    m_ctlSlider->Move(m_ctlSlider->left(), static_cast<float>(com::roundHalfEven(h * m_barHeight) + 1) * kGaugeTwipsPerPixel,
                      width(), static_cast<float>(com::roundHalfEven(h * m_sliderHeight)) * kGaugeTwipsPerPixel);
    DrawGauge();
}

void Gauge::DrawGauge() {
    DrawBar();
    DrawScale();
    if (ShowSlider())
        m_ctlSlider->Refresh();
}

void Gauge::DrawBar() {
    const auto g = geometry();
    const float length = barLength();
    // The two rectangles share this edge and together cover the bar, so no clearing is needed
    // first. At 250 on a length of 200, the first 50 pixels are blue.
    const float fill = length * m_currentValue / 1000;
    fillRectangle(m_border, 0, m_border + fill, g.barBottom, kColorBar);
    fillRectangle(m_border + fill, 0, m_border + length, g.barBottom, foreColor());
}

void Gauge::DrawZones() {
    const auto g = geometry();
    // Zones are painted in index order, so a later one covers an earlier one where they overlap.
    // Their ends are thousandths of the bar, so changing the scale limits does not move them.
    for (const auto& z : m_zones)
        fillRectangle(xOf(z.ZoneBegin()), g.bandTop, xOf(z.ZoneEnd()), g.bandBottom, z.ZoneColor());
}

void Gauge::DrawScale() {
    // DrawTicks divides by this range. Returning here also leaves the band as it was, without
    // clearing it.
    if (m_scaleValueMax - m_scaleValueMin == 0)
        return;
    const auto g = geometry();
    // Clears down to the control's bottom so that old labels go as well. Zones follow, and ticks
    // come last so that they lie on top.
    fillRectangle(0, g.bandTop, g.width, g.height, backColor());
    DrawZones();
    if (m_scaleDivisionMinor == 0)
        return;
    const float step = m_scaleDivisionMajor / m_scaleDivisionMinor;
    // A step that never reaches the right end, or one so small that the ticks would run together,
    // draws no tick: the scale is unusable, and the host must not hang on it.
    if (!std::isfinite(step) || step <= 0)
        return;
    // Written as a negated "<=" so that a NaN count is refused too, and subtracted in double so
    // that two large limits of opposite sign do not overflow. A range of 100 with a step of 0.005
    // needs 20000 ticks and draws none. Reversed limits skip this test, as the loop in DrawTicks
    // then ends before its first tick.
    if (m_scaleValueMax > m_scaleValueMin &&
        !((static_cast<double>(m_scaleValueMax) - m_scaleValueMin) / step <= kMaxTicks))
        return;
    DrawTicks(g, step);
}

void Gauge::DrawTicks(const Geometry& g, float step) {
    // Pixels per minor step: 200 pixels for a range of 0 to 100 with a step of 2 gives 4. x and v
    // advance together in the loop, so each tick stays paired with its value.
    const float dx = barLength() * step / (m_scaleValueMax - m_scaleValueMin);
    float v = m_scaleValueMin;
    float x = m_border;
    while (v <= m_scaleValueMax) {
        // Repeated float additions drift; ten steps of 0.1 give slightly more than 1. Rounding to
        // three places restores 1, so the major test succeeds and the label shows a clean number.
        const double r = com::Round(v, 3);
        // With a major division of 10, a value of 20 gives 2 and gets a full line and a label,
        // while 4 gives 0.4 and gets a half line. The divisor cannot be zero, since DrawScale lets
        // only positive steps through.
        if (isWhole(r / m_scaleDivisionMajor)) {
            drawLine(x, g.bandTop, x, g.bandBottom, foreColor());
            auto label = com::CStr(r);
            const float left = x - TextWidth(label) / 2;
            drawText(left, g.bandBottom + 2, std::move(label), foreColor());
        } else {
            drawLine(x, g.bandTop, x, g.midY, foreColor());
        }
        const float next = v + step;
        // A step lost in the precision of a large value would never end the scale.
        if (next == v)
            return;
        x += dx;
        v = next;
    }
}

// By DISPID and by name.

const com::DispatchTable& Gauge::memberTable() {
    // Built once, on first use, and shared by all gauges; this is why each accessor takes the
    // gauge as an argument rather than capturing one.
    static const auto table = [] {
        com::DispatchTableFor<Gauge> t;
        using V = com::Variant;
        // The zone accessors take one argument, the zone number. It is only converted to a byte
        // here; zone() checks it against the current count.
        const auto zoneOf = [](std::vector<V>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::CByte(args[0]);
        };
        // Writes go through the public setters, so automation callers get the same clamping,
        // rounding, errors and redrawing as C++ callers.
        t.property("CurrentValue", [](Gauge& g) { return V(g.CurrentValue()); },
                   [](Gauge& g, const V& v) { g.setCurrentValue(com::CSng(v)); });
        t.property("SliderValue", [](Gauge& g) { return V(g.SliderValue()); },
                   [](Gauge& g, const V& v) { g.setSliderValue(com::CSng(v)); });
        t.property("ScaleValueMin", [](Gauge& g) { return V(g.ScaleValueMin()); },
                   [](Gauge& g, const V& v) { g.setScaleValueMin(com::CSng(v)); });
        t.property("ScaleValueMax", [](Gauge& g) { return V(g.ScaleValueMax()); },
                   [](Gauge& g, const V& v) { g.setScaleValueMax(com::CSng(v)); });
        t.property("ScaleDivisionMajor", [](Gauge& g) { return V(g.ScaleDivisionMajor()); },
                   [](Gauge& g, const V& v) { g.setScaleDivisionMajor(com::CSng(v)); });
        t.property("ScaleDivisionMinor", [](Gauge& g) { return V(g.ScaleDivisionMinor()); },
                   [](Gauge& g, const V& v) { g.setScaleDivisionMinor(com::CSng(v)); });
        t.property("BarHeight", [](Gauge& g) { return V(g.BarHeight()); },
                   [](Gauge& g, const V& v) { g.setBarHeight(com::CSng(v)); });
        t.property("Border", [](Gauge& g) { return V(g.Border()); },
                   [](Gauge& g, const V& v) { g.setBorder(com::CSng(v)); });
        t.property("Zones", [](Gauge& g) { return V(g.Zones()); },
                   [](Gauge& g, const V& v) { g.setZones(com::CByte(v)); });
        t.indexedProperty(
            "ZoneBegin", [=](Gauge& g, std::vector<V>& args) { return V(g.ZoneBegin(zoneOf(args))); },
            [=](Gauge& g, std::vector<V>& args, const V& v) { g.setZoneBegin(zoneOf(args), com::CSng(v)); });
        t.indexedProperty(
            "ZoneColor", [=](Gauge& g, std::vector<V>& args) { return V(g.ZoneColor(zoneOf(args))); },
            [=](Gauge& g, std::vector<V>& args, const V& v) { g.setZoneColor(zoneOf(args), com::CLng(v)); });
        t.indexedProperty(
            "ZoneEnd", [=](Gauge& g, std::vector<V>& args) { return V(g.ZoneEnd(zoneOf(args))); },
            [=](Gauge& g, std::vector<V>& args, const V& v) { g.setZoneEnd(zoneOf(args), com::CSng(v)); });
        t.property("ShowSlider", [](Gauge& g) { return V(g.ShowSlider()); },
                   [](Gauge& g, const V& v) { g.setShowSlider(com::CBool(v)); });
        // These names have to match the ones registered above, since they tie each number to its
        // member.
        t.dispid(DispCurrentValue, "CurrentValue")
            .dispid(DispSliderValue, "SliderValue")
            .dispid(DispScaleValueMin, "ScaleValueMin")
            .dispid(DispScaleValueMax, "ScaleValueMax")
            .dispid(DispScaleDivisionMajor, "ScaleDivisionMajor")
            .dispid(DispScaleDivisionMinor, "ScaleDivisionMinor")
            .dispid(DispBarHeight, "BarHeight")
            .dispid(DispBorder, "Border")
            .dispid(DispZones, "Zones")
            .dispid(DispZoneBegin, "ZoneBegin")
            .dispid(DispZoneColor, "ZoneColor")
            .dispid(DispZoneEnd, "ZoneEnd")
            .dispid(DispShowSlider, "ShowSlider");
        t.inherit(ui::UserControl::memberTable());
        return t;
    }();
    return table;
}

const com::DispatchTable& Gauge::dispatchTable() const { return memberTable(); }

} // namespace DialMeter
