/*
 * Builds the slider's knob and draws it as a raised frame with a grip line, all in its own pixels.
 * create() binds Paint to the drawing and Resize to a full refresh, and the knob keeps both
 * connections itself.
 */
#include "DialMeter/Knob.h"

#include "DialMeter/detail/Handlers.h"

#include "ui/Colors.h"

namespace DialMeter {

std::shared_ptr<Knob> Knob::create() {
    auto knob = std::make_shared<Knob>(Passkey{});
    knob->setScaleMode(kScalePixels);
    knob->setWidth(kWidthTwips);
    // Weak, because the knob's own events hold these handlers and a strong pointer would keep the
    // knob alive for good.
    std::weak_ptr<Knob> weak = knob;
    knob->m_paint = knob->Paint.connect(detail::guarded(weak, "Knob", "Paint", [](Knob& k) { k.DrawKnob(); }));
    // A resize repaints the whole knob, its background first.
    knob->m_resize = knob->Resize.connect(detail::guarded(weak, "Knob", "Resize", [](Knob& k) { k.Refresh(); }));
    return knob;
}

Knob::Knob(Passkey) {}

std::string Knob::typeName() const { return "Knob"; }

void Knob::DrawKnob() {
    const float w = ScaleWidth();
    const float h = ScaleHeight();
    // At 21 pixels wide c is (21 - 1) / 2 = 10: the dark grip line falls on 10, the light one on
    // 11.
    const float c = (w - 1) / 2;
    drawLine(0, 0, w - 1, 0, detail::kColor3DLight);
    drawLine(0, 0, 0, h - 1, detail::kColor3DLight);
    drawLine(0, h - 1, w, h - 1, detail::kColor3DDarkShadow);
    drawLine(w - 1, 0, w - 1, h - 1, detail::kColor3DDarkShadow);
    drawLine(1, 1, w - 2, 1, detail::kColor3DHighlight);
    drawLine(1, 1, 1, h - 2, detail::kColor3DHighlight);
    drawLine(1, h - 2, w - 1, h - 2, detail::kColorButtonShadow);
    drawLine(w - 2, 1, w - 2, h - 2, detail::kColorButtonShadow);
    drawLine(c, 2, c, h - 3, detail::kColorButtonShadow);
    drawLine(c + 1, 3, c + 1, h - 2, detail::kColor3DHighlight);
}

} // namespace DialMeter
