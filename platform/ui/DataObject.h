#pragma once
// The data an OLE drag carries from its source to the drop target: one value per clipboard
// format. The source fills it in OLEStartDrag, the target reads it in OLEDragDrop.

#include "com/Object.h"
#include "com/Variant.h"

#include <cstdint>
#include <map>

namespace ui {

class DataObject : public com::Object {
public:
    static constexpr int16_t kFormatText = 1;
    // The toolkit's error for a format the data does not hold.
    static constexpr long kFormatNotHeld = 461;

    void Clear() { m_data.clear(); }
    void SetData(com::Variant value, int16_t format = kFormatText) { m_data[format] = std::move(value); }
    // Raises 461 for a format the data does not hold.
    com::Variant GetData(int16_t format = kFormatText) const;
    bool GetFormat(int16_t format) const { return m_data.contains(format); }

private:
    std::map<int16_t, com::Variant> m_data;
};

} // namespace ui
