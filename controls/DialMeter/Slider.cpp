/*
 * Draws the band's groove, keeps the knob as tall as the band and carries the knob's mouse events
 * up as the band's own. create() adds the knob before it connects the handlers, since resizing and
 * mouse forwarding both reach through it. Knob positions are set in twips and handed out in
 * pixels, so the caller's drag arithmetic stays in one unit.
 */
#include "DialMeter/Slider.h"

#include "DialMeter/detail/Handlers.h"

#include "ui/Colors.h"
#include "ui/Metrics.h"

#include "com/Conversions.h"

#include <algorithm>
#include <cstdint>

namespace DialMeter {

namespace {

constexpr float kSliderTwipsPerPixel = ui::Metrics::kTwipsPerPixel;

// A groove edge: the nearest whole pixel (halves to even), held to 16 bits so that a band of any
// size draws.
int16_t edge(double pixels) {
    const double rounded = com::roundHalfEven(pixels);
    // Written as a negated >= so that NaN, which fails the comparison, lands here too and never
    // reaches the cast.
    if (!(rounded >= INT16_MIN))
        return INT16_MIN;
    // The cap comes before the cast: 40000 pixels give 32767, where 40000 itself would not fit the
    // type.
    return static_cast<int16_t>(std::min<double>(rounded, INT16_MAX));
}

} // namespace

std::shared_ptr<Slider> Slider::create() {
    auto slider = std::make_shared<Slider>(Passkey{});
    slider->setScaleMode(kScalePixels);
    slider->m_ctlKnob = slider->add<Knob>("ctlKnob");
    // The events holding these handlers belong to the slider or to its knob; a strong pointer
    // would form a cycle that is never freed.
    std::weak_ptr<Slider> weak = slider;
    slider->m_paint = slider->Paint.connect(detail::guarded(weak, "Slider", "Paint", [](Slider& s) { s.DrawSlider(); }));
    slider->m_resize =
        slider->Resize.connect(detail::guarded(weak, "Slider", "Resize", [](Slider& s) { s.UserControl_Resize(); }));
    auto& knob = *slider->m_ctlKnob;
    slider->m_knobDown = knob.MouseDown.connect(detail::guarded(
        weak, "Slider", "ctlKnob_MouseDown",
        [](Slider& s, int16_t b, int16_t sh, float x, float y) { s.passUp(s.MouseDown, b, sh, x, y); }));
    slider->m_knobMove = knob.MouseMove.connect(detail::guarded(
        weak, "Slider", "ctlKnob_MouseMove",
        [](Slider& s, int16_t b, int16_t sh, float x, float y) { s.passUp(s.MouseMove, b, sh, x, y); }));
    slider->m_knobUp = knob.MouseUp.connect(detail::guarded(
        weak, "Slider", "ctlKnob_MouseUp",
        [](Slider& s, int16_t b, int16_t sh, float x, float y) { s.passUp(s.MouseUp, b, sh, x, y); }));
    return slider;
}

Slider::Slider(Passkey) {}

std::string Slider::typeName() const { return "Slider"; }

float Slider::KnobLeft() const { return m_ctlKnob->left() / kSliderTwipsPerPixel; }
void Slider::setKnobLeft(float pixels) { m_ctlKnob->setLeft(pixels * kSliderTwipsPerPixel); }
float Slider::KnobWidth() const { return m_ctlKnob->width() / kSliderTwipsPerPixel; }
void Slider::setKnobWidth(float pixels) { m_ctlKnob->setWidth(pixels * kSliderTwipsPerPixel); }

void Slider::passUp(com::Event<int16_t, int16_t, float, float>& event, int16_t button, int16_t shift, float x,
                    float y) {
    // With the knob at 150, a press at the knob's own x of 10 is raised as 160, so the position
    // stays true while the knob moves under the mouse.
    event.raise(button, shift, x + KnobLeft(), y + m_ctlKnob->top() / kSliderTwipsPerPixel);
}

void Slider::UserControl_Resize() {
    // Both heights are in twips, so this one needs no conversion.
    m_ctlKnob->setHeight(height());
    DrawSlider();
}

void Slider::DrawSlider() {
    fillRectangle(0, 0, ScaleWidth(), ScaleHeight(), ui::kColorButtonFace);
    // In a band 20 pixels high the groove runs from edge(4.5) = 4 to edge(15.5) = 16, as halves go
    // to the even pixel.
    DrawGroove(0, edge(4.5), edge(ScaleWidth()), edge(ScaleHeight() - 4.5));
}

void Slider::DrawGroove(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // The sums in float, so that an edge at the 16-bit limit still draws.
    const float l = left, t = top, r = right, b = bottom;
    fillRectangle(l + 2, t + 2, r - 2, b - 2, 0);
    drawLine(l + 2, t + 1, r - 1, t + 1, detail::kColor3DDarkShadow);
    drawLine(l + 1, t + 1, l + 1, b - 1, detail::kColor3DDarkShadow);
    drawLine(l + 1, b - 1, r - 1, b - 1, detail::kColor3DLight);
    drawLine(r - 1, t + 1, r - 1, b, detail::kColor3DLight);
    drawLine(l, t, r, t, detail::kColorButtonShadow);
    drawLine(l, t, l, b, detail::kColorButtonShadow);
    drawLine(l, b, r + 1, b, detail::kColor3DHighlight);
    drawLine(r, t, r, b, detail::kColor3DHighlight);
}

} // namespace DialMeter
