#pragma once
// The vertical scroll bar ("VB.VScrollBar").

#include "ui/ScrollBar.h"

namespace ui {

class VScrollBar : public ScrollBar {
public:
    std::string typeName() const override { return "VScrollBar"; }
};

} // namespace ui
