/*
 * Hands out a copy of the value stored under a clipboard format, or raises when none is.
 */
#include "ui/DataObject.h"

#include "com/Error.h"

namespace ui {

com::Variant DataObject::GetData(int16_t format) const {
    const auto it = m_data.find(format);
    if (it == m_data.end())
        com::raise(kFormatNotHeld, "DataObject", "The data holds no value of that format");
    return it->second;
}

} // namespace ui
