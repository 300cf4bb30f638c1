#pragma once
// The horizontal scroll bar ("VB.HScrollBar").

#include "ui/ScrollBar.h"

namespace ui {

class HScrollBar : public ScrollBar {
public:
    std::string typeName() const override { return "HScrollBar"; }
};

} // namespace ui
