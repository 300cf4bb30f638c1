#pragma once
// A list box: a list (ListControl) whose Text is the selected item's. A user's click on an item
// selects it (Click when it is another one).

#include "ui/ListControl.h"

#include <string>

namespace ui {

class ListBox : public ListControl {
public:
    ListBox();
    std::string typeName() const override;

    // The selected item's text; empty when none is selected.
    const std::string& text() const { return selectedText(); }

    // A user's click on the item at the position (380 outside the items).
    bool clickItem(int32_t index);

protected:
    const com::DispatchTable& dispatchTable() const override;
    void writeTreeValue(std::string& out) const override;
};

} // namespace ui
