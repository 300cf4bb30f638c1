/*
 * Adds a width to what the shared item collection stores and gives each placed header the weak
 * link that its left edge and key changes rely on.
 */
#include "ui/ColumnHeaderCollection.h"

#include "com/Conversions.h"
#include "com/Error.h"

namespace ui {

std::shared_ptr<ColumnHeader> ColumnHeaderCollection::Add(long index, std::string key, std::string text, float width) {
    // Checked before the base Add, so a refused width leaves no header behind in the list.
    if (width < 0)
        com::raise(com::err::InvalidPropertyValue, "ColumnHeaders");
    auto header = ItemCollection::Add(index, std::move(key), std::move(text));
    header->setWidth(width);
    return header;
}

void ColumnHeaderCollection::placed(ColumnHeader& header) {
    // With no shared_ptr owning the collection the lock is empty, and the header stays unlinked.
    if (const auto self = weak_from_this().lock())
        header.m_headers = std::static_pointer_cast<ColumnHeaderCollection>(self);
}

std::shared_ptr<ColumnHeader> ColumnHeaderCollection::addFrom(std::vector<com::Variant>& args) {
    const float width = args.size() > 3 && !args[3].isEmpty() ? com::CSng(args[3]) : ColumnHeader::kDefaultWidth;
    return Add(positionArgument(args, 0), textArgument(args, 1), textArgument(args, 2), width);
}

} // namespace ui
