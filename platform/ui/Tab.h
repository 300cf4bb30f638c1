#pragma once
// One tab of a tab strip: its caption, and the Tag and tool tip that localisation reads.

#include "ui/CollectionItem.h"
#include "ui/ItemCollection.h"

#include <string>

namespace ui {

class Tab : public CollectionItem {
public:
    explicit Tab(std::string caption) : CollectionItem(std::move(caption)) {}

    const std::string& caption() const { return text(); }
    void setCaption(std::string caption) { setText(std::move(caption)); }

protected:
    const com::DispatchTable& dispatchTable() const override;
};

using TabCollection = ItemCollection<Tab>;

} // namespace ui
