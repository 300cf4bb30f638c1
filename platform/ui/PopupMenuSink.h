#pragma once
// Where the popup menus of the process go. No menu is drawn here: UserControl::PopupMenu hands
// the menu's visible items to the one sink of the process, which shows them and answers the item
// the user clicks (the frame takes it from its steps, tests answer it). Without a sink every
// popup menu is dismissed, as pressing Escape would.

#include <memory>
#include <vector>

namespace ui {

class Menu;

class PopupMenuSink {
public:
    virtual ~PopupMenuSink() = default;

    // The menu pops up with its visible items in menu order, separators included; the answer is
    // the item clicked, or nothing when the user dismisses the menu.
    virtual std::shared_ptr<Menu> OnPopupMenu(const Menu& menu, const std::vector<std::shared_ptr<Menu>>& items) = 0;

    // The sink of the process; held weakly, so a sink that goes away leaves no menu open.
    static void setSink(std::weak_ptr<PopupMenuSink> sink);
    static std::shared_ptr<PopupMenuSink> sink();
};

} // namespace ui
