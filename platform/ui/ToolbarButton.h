#pragma once
// One button of a toolbar: its caption and tool tip, and whether a click reaches it.

#include "ui/CollectionItem.h"
#include "ui/ItemCollection.h"

#include <string>

namespace ui {

class ToolbarButton : public CollectionItem {
public:
    explicit ToolbarButton(std::string caption) : CollectionItem(std::move(caption)) {}

    const std::string& caption() const { return text(); }
    void setCaption(std::string caption) { setText(std::move(caption)); }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    bool m_enabled = true;
    bool m_visible = true;
};

using ToolbarButtonCollection = ItemCollection<ToolbarButton>;

} // namespace ui
