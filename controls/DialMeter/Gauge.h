#pragma once
// The bar gauge that the process values and loop test pages place on their forms: a bar filled
// to a per-mille value, an optional slider band whose knob the user drags, warning zones under
// a scale with ticks, and the scale's labels. Hosts drive it by DISPID and hear SliderScroll while
// the knob moves and SliderChange when it is let go. All drawing and mouse coordinates are gauge
// pixels. The gauge owns its zones and its band (which owns the knob); it calls nothing outside.

#include "DialMeter/Slider.h"
#include "DialMeter/WarningZone.h"

#include "ui/UserControl.h"

#include "com/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class PropertyBag;
}

namespace DialMeter {

class Gauge : public ui::UserControl {
    struct Passkey {};

public:
    static constexpr const char* kProgId = "DialMeter.Gauge";
    static constexpr const char* kClassId = "{304DFA9E-6250-47B8-9065-049253045BB3}";
    static constexpr const char* kInterfaceId = "{0D695577-4824-47E8-81A0-0F7B7CCE77AF}";
    static constexpr const char* kEventInterfaceId = "{C0F74A99-ED78-4D3F-BF2F-2A7E6DEF6224}";
    // The size of a gauge newly placed on a form.
    static constexpr float kDefaultWidth = 4800;
    static constexpr float kDefaultHeight = 1155;

    enum DispId : int32_t {
        DispCurrentValue = 0x6803000C,
        DispSliderValue = 0x6803000B,
        DispScaleValueMin = 0x6803000A,
        DispScaleValueMax = 0x68030009,
        DispScaleDivisionMajor = 0x68030008,
        DispScaleDivisionMinor = 0x68030007,
        DispBarHeight = 0x68030006,
        DispBorder = 0x68030005,
        DispZones = 0x68030004,
        DispZoneBegin = 0x68030003,
        DispZoneColor = 0x68030002,
        DispZoneEnd = 0x68030001,
        DispShowSlider = 0x68030000,
    };

    // A gauge with one default zone and its band, before InitProperties or ReadProperties; the
    // class registry's gauge is a new one (InitProperties run).
    static std::shared_ptr<Gauge> create();
    explicit Gauge(Passkey);
    std::string typeName() const override;

    // Per mille of the bar; a put below 0 or not a number gives 0, above 1000 gives 1000.
    float CurrentValue() const { return m_currentValue; }
    void setCurrentValue(float value);
    // Per mille; clamped like CurrentValue; moves the knob and raises nothing.
    float SliderValue() const { return m_sliderValue; }
    void setSliderValue(float value);
    // The ends round to whole minor steps, the left toward zero, the right upward; 11 while a
    // division is 0, 6 beyond the Long range. A failed put keeps the end.
    float ScaleValueMin() const { return m_scaleValueMin; }
    void setScaleValueMin(float value);
    float ScaleValueMax() const { return m_scaleValueMax; }
    void setScaleValueMax(float value);
    float ScaleDivisionMajor() const { return m_scaleDivisionMajor; }
    void setScaleDivisionMajor(float value);
    float ScaleDivisionMinor() const { return m_scaleDivisionMinor; }
    void setScaleDivisionMinor(float value);
    float BarHeight() const { return m_barHeight; }
    void setBarHeight(float value);
    float Border() const { return m_border; }
    void setBorder(float value) { m_border = value; }
    // 1 to 255 zones; 0 raises 9 and keeps the list. Added zones have their defaults.
    uint8_t Zones() const { return static_cast<uint8_t>(m_zones.size()); }
    void setZones(uint8_t count);
    // A zone outside 0 .. Zones - 1 raises 9; a failed put changes nothing.
    float ZoneBegin(uint8_t zoneNumber) const;
    void setZoneBegin(uint8_t zoneNumber, float value);
    int32_t ZoneColor(uint8_t zoneNumber) const;
    void setZoneColor(uint8_t zoneNumber, int32_t value);
    float ZoneEnd(uint8_t zoneNumber) const;
    void setZoneEnd(uint8_t zoneNumber, float value);
    bool ShowSlider() const;
    void setShowSlider(bool show);

    void InitProperties() override;
    void ReadProperties(ui::PropertyBag& bag) override;
    void WriteProperties(ui::PropertyBag& bag) override;

    const std::shared_ptr<Slider>& slider() const { return m_ctlSlider; }

    com::Event<float> SliderChange; // 1
    com::Event<float> SliderScroll; // 2

    static const com::DispatchTable& memberTable();

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    struct Geometry;
    Geometry geometry() const;
    float barLength() const;
    float xOf(float perMille) const;
    float minorStep() const;
    const WarningZone& zone(uint8_t zoneNumber) const;
    WarningZone& zone(uint8_t zoneNumber);

    void DrawGauge();
    void DrawBar();
    void DrawZones();
    void DrawScale();
    void DrawTicks(const Geometry& g, float step);
    void UserControl_Resize();

    // The drag (Gauge_Slider.cpp), in gauge pixels.
    bool IsOverKnob(int16_t button, float x, float y) const;
    void UserControl_MouseDown(int16_t button, int16_t shift, float x, float y);
    void UserControl_MouseMove(int16_t button, int16_t shift, float x, float y);
    void UserControl_MouseUp(int16_t button, int16_t shift, float x, float y);
    void connectHandlers();

    float m_currentValue = 0;
    float m_sliderValue = 0;
    float m_scaleValueMin = 0;
    float m_scaleValueMax = 0;
    float m_scaleDivisionMajor = 0;
    float m_scaleDivisionMinor = 0;
    float m_barHeight = 0;
    float m_sliderHeight = 0.25f;
    float m_labelHeight = 0;
    float m_border = 0;
    std::vector<WarningZone> m_zones;
    float m_lastX = 0;
    bool m_dragging = false;
    std::shared_ptr<Slider> m_ctlSlider;
    std::vector<com::Connection> m_connections;
};

} // namespace DialMeter
