/*
 * Sets the drop mode; a refused value raises and leaves the old mode.
 */
#include "ui/OleDropTarget.h"

#include "com/Error.h"

namespace ui {

void OleDropTarget::setOleDropMode(int16_t mode) {
    if (mode != kOleDropNone && mode != kOleDropManual)
        com::raise(com::err::InvalidPropertyValue, "OLEDropMode");
    m_oleDropMode = mode;
}

} // namespace ui
