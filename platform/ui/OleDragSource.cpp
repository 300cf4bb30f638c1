/*
 * Runs a drag from start to finish and decides when automatic mode begins one. A press arms the
 * source, and the next move either starts OLEDrag or disarms it.
 */
#include "ui/OleDragSource.h"

#include "ui/UserInput.h"

#include "com/Error.h"
#include "com/Object.h"

namespace ui {

void OleDragSource::OLEDrag() {
    // A handler of the drag may drop the last reference to the source.
    const auto* object = dynamic_cast<const com::Object*>(this);
    const auto keep = object ? object->shared_from_this() : nullptr;
    const auto data = std::make_shared<DataObject>();
    int32_t allowed = kDropEffectCopy | kDropEffectMove;
    // The handler gets allowed by reference, so its changes reach carryOleDrag.
    OLEStartDrag.raise(data, allowed);
    int32_t effect = UserInput::carryOleDrag(data, allowed);
    OLECompleteDrag.raise(effect);
}

void OleDragSource::setOleDragMode(int16_t mode) {
    if (mode != kOleDragManual && mode != kOleDragAutomatic)
        com::raise(com::err::InvalidPropertyValue, "OLEDragMode");
    m_oleDragMode = mode;
}

void OleDragSource::pressedForAutomaticDrag(int16_t button, bool onItem) {
    m_armed = m_oleDragMode == kOleDragAutomatic && button == UserInput::kLeftButton && onItem;
}

void OleDragSource::movedForAutomaticDrag(int16_t button) {
    const bool start = m_armed && (button & UserInput::kLeftButton) != 0;
    // Cleared before OLEDrag runs, so moves reported during the drag cannot start a second one.
    m_armed = false;
    if (start)
        OLEDrag();
}

} // namespace ui
