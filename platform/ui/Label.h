#pragma once
// A caption on the page; it takes no focus and has no window.

#include "ui/CaptionedControl.h"

namespace ui {

class Label : public CaptionedControl {
public:
    Label();
    std::string typeName() const override;

protected:
    const com::DispatchTable& dispatchTable() const override;
};

} // namespace ui
