#pragma once
// A captioned box that holds controls (not menus). Disabling or hiding it keeps input from
// everything inside.

#include "ui/CaptionedControl.h"
#include "ui/OleDragSource.h"
#include "ui/OleDropTarget.h"

#include <cstdint>

namespace ui {

class Frame final : public CaptionedControl, public OleDropTarget, public OleDragSource {
public:
    Frame();
    std::string typeName() const override;

    // 0 none, 1 fixed single; others raise 380.
    int16_t borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int16_t style);

    bool canContain(const Control& child) const override;

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    int16_t m_borderStyle = 1;
};

} // namespace ui
