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

    // Manual: only the page's OLEDrag starts a drag. Automatic (a tree view, a list view): a press
    // of the left button on an item and the next move with it held start one by themselves.
    static constexpr int16_t kOleDragManual = 0;
    static constexpr int16_t kOleDragAutomatic = 1;
    int16_t oleDragMode() const { return m_oleDragMode; }
    // Another mode raises 380.
    void setOleDragMode(int16_t mode);

protected:
    // What a control in automatic mode tells of the user's mouse: a press (on an item or not), a
    // move, the button coming up. Only a move right after a press on an item starts the drag.
    void pressedForAutomaticDrag(int16_t button, bool onItem);
    void movedForAutomaticDrag(int16_t button);
    void releasedForAutomaticDrag() { m_armed = false; }

private:
    int16_t m_oleDragMode = kOleDragManual;
    bool m_armed = false;
};

} // namespace ui
