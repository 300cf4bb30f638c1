#pragma once
// What a control that starts OLE drags has beside its Control base (command button, label, text
// box, frame, picture box, tab strip, list view): OLEDrag, which its MouseDown or MouseMove handler
// calls, and the source's two events. The drag is modal: the user's gesture (UserInput::oleDrag)
// decides which controls it passes and where it ends, and the targets' OLEDragOver and
// OLEDragDrop are raised before OLEDrag returns.

#include "ui/DataObject.h"

#include "com/Event.h"

#include <cstdint>
#include <memory>

namespace ui {

class OleDragSource {
public:
    static constexpr int32_t kDropEffectNone = 0;
    static constexpr int32_t kDropEffectCopy = 1;
    static constexpr int32_t kDropEffectMove = 2;

    virtual ~OleDragSource() = default;

    // OLEStartDrag fills the data and may narrow the allowed effects (copy and move at first);
    // with none left nothing is dragged. Outside a user's gesture no target takes the data.
    // OLECompleteDrag tells the effect the drag ended with.
    void OLEDrag();

    com::Event<const std::shared_ptr<DataObject>&, int32_t&> OLEStartDrag; // Data, AllowedEffects
    com::Event<int32_t&> OLECompleteDrag;                                  // Effect
};

} // namespace ui
