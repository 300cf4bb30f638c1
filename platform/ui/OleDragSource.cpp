#include "ui/OleDragSource.h"

#include "ui/UserInput.h"

#include "com/Object.h"

namespace ui {

void OleDragSource::OLEDrag() {
    // A handler of the drag may drop the last reference to the source.
    const auto* object = dynamic_cast<const com::Object*>(this);
    const auto keep = object ? object->shared_from_this() : nullptr;
    const auto data = std::make_shared<DataObject>();
    int32_t allowed = kDropEffectCopy | kDropEffectMove;
    OLEStartDrag.raise(data, allowed);
    int32_t effect = UserInput::carryOleDrag(data, allowed);
    OLECompleteDrag.raise(effect);
}

} // namespace ui
