#pragma once
// A list view's ColumnHeaders: Add takes the width after the text.

#include "ui/ColumnHeader.h"
#include "ui/ItemCollection.h"

namespace ui {

class ColumnHeaderCollection : public ItemCollection<ColumnHeader> {
public:
    std::shared_ptr<ColumnHeader> Add(long index = 0, std::string key = {}, std::string text = {},
                                      float width = ColumnHeader::kDefaultWidth);

protected:
    void placed(ColumnHeader& header) override;
    std::shared_ptr<ColumnHeader> addFrom(std::vector<com::Variant>& args) override;
};

} // namespace ui
