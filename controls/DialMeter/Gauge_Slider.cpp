// The slider drag of the gauge: a left press on the knob starts it, each move within reach
// shifts the knob and raises SliderScroll, the release raises SliderChange.

#include "DialMeter/Gauge.h"

#include "ui/Metrics.h"
#include "ui/UserInput.h"

namespace DialMeter {

bool Gauge::IsOverKnob(int16_t button, float x, float y) const {
    if (button != ui::UserInput::kLeftButton)
        return false;
    const float knobLeft = m_ctlSlider->KnobLeft();
    const float bandTop = m_ctlSlider->top() / ui::Metrics::kTwipsPerPixel;
    const float bandHeight = m_ctlSlider->ScaleHeight();
    return knobLeft <= x && x <= knobLeft + m_ctlSlider->KnobWidth() && bandTop <= y && y <= bandTop + bandHeight;
}

void Gauge::UserControl_MouseDown(int16_t button, int16_t, float x, float y) {
    if (!IsOverKnob(button, x, y))
        return;
    m_dragging = true;
    m_lastX = x;
}

void Gauge::UserControl_MouseMove(int16_t, int16_t, float x, float) {
    if (!m_dragging)
        return;
    const float w = ScaleWidth();
    if (x < 0 || x > w)
        return;
    const float delta = x - m_lastX;
    const float left = m_ctlSlider->KnobLeft();
    const float knobWidth = m_ctlSlider->KnobWidth();
    if (delta > 0 && left + delta + knobWidth > w)
        return;
    if (delta <= 0 && left + delta < 0)
        return;
    const float travel = m_ctlSlider->ScaleWidth() - knobWidth;
    // A band no wider than the knob has no travel to give a value for: the knob stays put.
    if (!(travel > 0))
        return;
    m_ctlSlider->setKnobLeft(left + delta);
    m_lastX = x;
    m_sliderValue = (left + delta) * 1000 / travel;
    SliderScroll.raise(m_sliderValue);
}

void Gauge::UserControl_MouseUp(int16_t, int16_t, float, float) {
    if (m_dragging)
        SliderChange.raise(m_sliderValue);
    m_dragging = false;
}

} // namespace DialMeter
