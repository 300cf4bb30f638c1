/*
 * Gives a list row access to its sub-item texts by column number, where 1 is the first column
 * after the row's own text. Reading leaves the collection alone and yields an empty text for a
 * missing column, while writing creates the columns up to the one asked for.
 */
#include "ui/ListItem.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace ui {

namespace {

void checkSubItemIndex(long index) {
    if (index < 1)
        com::raise(com::err::InvalidPropertyValue, "ListItem");
}

} // namespace

ListItem::ListItem(std::string text)
    : CollectionItem(std::move(text)), m_subItems(std::make_shared<ListSubItemCollection>()) {}

const std::string& ListItem::subItem(long index) const {
    // Returned by reference for missing columns, so it has to be static.
    static const std::string kNone;
    checkSubItemIndex(index);
    return index <= m_subItems->Count() ? m_subItems->Item(index)->text() : kNone;
}

void ListItem::setSubItem(long index, std::string text) {
    checkSubItemIndex(index);
    // Fills the gap: with one sub-item present, setting column 3 adds columns 2 and 3, then writes
    // to 3.
    while (m_subItems->Count() < index)
        m_subItems->Add();
    m_subItems->Item(index)->setText(std::move(text));
}

const com::DispatchTable& ListItem::dispatchTable() const {
    static const auto table = [] {
        com::DispatchTableFor<ListItem> t;
        addCommonMembers(t, "Text");
        t.property("ListSubItems", [](ListItem& item) { return com::Variant(item.ListSubItems()); });
        t.method("SubItems", [](ListItem& item, std::vector<com::Variant>& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            return com::Variant(item.subItem(com::CLng(args[0])));
        });
        return t;
    }();
    return table;
}

} // namespace ui
