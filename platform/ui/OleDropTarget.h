#pragma once
// What a control that takes OLE drops from another window has beside its Control base (frame,
// picture box, command button, tab strip, user control): the drop mode and the two events. Only
// drop mode manual takes a drop; UserInput::oleDragOver and oleDrop deliver the user's drag.

#include "ui/DataObject.h"

#include "com/Event.h"

#include <cstdint>
#include <memory>

namespace ui {

class OleDropTarget {
public:
    static constexpr int16_t kOleDropNone = 0;
    static constexpr int16_t kOleDropManual = 1;
    static constexpr int32_t kDropEffectNone = 0;
    static constexpr int32_t kDropEffectCopy = 1;

    virtual ~OleDropTarget() = default;

    int16_t oleDropMode() const { return m_oleDropMode; }
    // kOleDropNone or kOleDropManual; others raise 380.
    void setOleDropMode(int16_t mode);

    // Data, Effect (the handler answers it), Button, Shift, X, Y, State (0 enter, 1 leave, 2 over)
    com::Event<const std::shared_ptr<DataObject>&, int32_t&, int16_t, int16_t, float, float, int16_t> OLEDragOver;
    // Data, Effect, Button, Shift, X, Y
    com::Event<const std::shared_ptr<DataObject>&, int32_t&, int16_t, int16_t, float, float> OLEDragDrop;

private:
    int16_t m_oleDropMode = kOleDropNone;
};

} // namespace ui
