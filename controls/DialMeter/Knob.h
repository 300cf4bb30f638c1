#pragma once
// The raised knob of the gauge's slider band: it draws itself and passes its mouse events on
// unchanged, in its own pixels; the band that holds it moves it.

#include "ui/UserControl.h"

#include "com/Event.h"

#include <memory>
#include <string>

namespace DialMeter {

class Knob : public ui::UserControl {
    struct Passkey {};

public:
    static constexpr const char* kProgId = "DialMeter.Knob";
    // 21 pixels.
    static constexpr float kWidthTwips = 315;

    static std::shared_ptr<Knob> create();
    explicit Knob(Passkey);
    std::string typeName() const override;

    // The raised frame and the grip line down the middle.
    void DrawKnob();

private:
    com::Connection m_paint;
    com::Connection m_resize;
};

} // namespace DialMeter
