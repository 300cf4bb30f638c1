#pragma once
// One item of a write request of the frame's single data access, as the command line gives it:
// "ID=TYPE:VALUE", the item's id, the data type its value declares (an FDT data type's name, or
// "nil" for none) and the value; "ID=VALUE" declares none, and its VALUE holds no colon. A number
// type carries its value as a number ("NaN", "INF" and "-INF" besides the numbers a user types), a
// text type as the text; without a declared type the value is a number when it reads as one. The
// frame's item lists are made and read here too.

#include "fdt/Item.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frame {

class WriteItem {
public:
    // The item of the text; nothing, with why in `why`, when the text is no item.
    static std::optional<WriteItem> parse(std::string_view text, std::string& why);

    const std::shared_ptr<fdt::Item>& item() const { return m_item; }
    // "ID = TYPE VALUE", as the run names the item it hands over.
    const std::string& shown() const { return m_shown; }

    // The item-list document of the items, in order.
    static std::string itemListText(const std::vector<WriteItem>& items);
    // The answer's items, one line each: "ID: written, VALUE" or "ID: not written: REASON";
    // nothing when the text is no item list.
    static std::optional<std::vector<std::string>> answerLines(std::string_view itemList);

private:
    std::shared_ptr<fdt::Item> m_item;
    std::string m_shown;
};

} // namespace frame
