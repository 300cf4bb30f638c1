#pragma once
// One warning zone of the gauge: a stretch of the bar in per mille, drawn in its colour under
// the scale. The gauge holds its zones by value; the fields are set and read without checks.

#include <cstdint>

namespace DialMeter {

class WarningZone {
public:
    static constexpr int32_t kDefaultColor = 65280; // pure green

    float ZoneBegin() const { return m_zoneBegin; }
    void setZoneBegin(float value) { m_zoneBegin = value; }
    float ZoneEnd() const { return m_zoneEnd; }
    void setZoneEnd(float value) { m_zoneEnd = value; }
    int32_t ZoneColor() const { return m_zoneColor; }
    void setZoneColor(int32_t value) { m_zoneColor = value; }

private:
    float m_zoneBegin = 0;
    float m_zoneEnd = 1000;
    int32_t m_zoneColor = kDefaultColor;
};

} // namespace DialMeter
