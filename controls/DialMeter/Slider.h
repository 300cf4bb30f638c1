#pragma once
// The gauge's slider band: a groove with the knob (ctlKnob) in it. It draws itself, places the
// knob where it is told and passes its own and the knob's mouse events up in band pixels; the
// gauge runs the drag. The band owns its knob; the gauge owns the band.

#include "DialMeter/Knob.h"

#include "ui/UserControl.h"

#include "com/Event.h"

#include <memory>
#include <string>

namespace DialMeter {

class Slider : public ui::UserControl {
    struct Passkey {};

public:
    static constexpr const char* kProgId = "DialMeter.Slider";

    static std::shared_ptr<Slider> create();
    explicit Slider(Passkey);
    std::string typeName() const override;

    // The knob's left edge and width in band pixels.
    float KnobLeft() const;
    void setKnobLeft(float pixels);
    float KnobWidth() const;
    void setKnobWidth(float pixels);

    // The background, then the groove over the band's width and height.
    void DrawSlider();
    const std::shared_ptr<Knob>& knob() const { return m_ctlKnob; }

private:
    void DrawGroove(int16_t left, int16_t top, int16_t right, int16_t bottom);
    void UserControl_Resize();
    // A knob event with the knob's place added, raised as the band's own.
    void passUp(com::Event<int16_t, int16_t, float, float>& event, int16_t button, int16_t shift, float x, float y);

    std::shared_ptr<Knob> m_ctlKnob;
    com::Connection m_paint;
    com::Connection m_resize;
    com::Connection m_knobDown;
    com::Connection m_knobMove;
    com::Connection m_knobUp;
};

} // namespace DialMeter
