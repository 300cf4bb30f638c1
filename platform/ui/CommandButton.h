#pragma once
// A push button. Setting Value True from code clicks it (Click inside the setter); Value reads False.

#include "ui/CaptionedControl.h"
#include "ui/OleDropTarget.h"

namespace ui {

class CommandButton : public CaptionedControl, public OleDropTarget {
public:
    CommandButton();
    std::string typeName() const override;

    bool value() const { return false; }
    void setValue(bool value);

protected:
    const com::DispatchTable& dispatchTable() const override;
};

} // namespace ui
