#pragma once
// One panel of a status bar: its text, its width in twips and, for a picture panel, its picture,
// which keeps its own size.

#include "ui/CollectionItem.h"
#include "ui/ItemCollection.h"
#include "ui/Picture.h"

#include <memory>
#include <string>

namespace ui {

class StatusBarPanel : public CollectionItem {
public:
    static constexpr float kDefaultWidth = 1440;

    explicit StatusBarPanel(std::string text) : CollectionItem(std::move(text)) {}

    float width() const { return m_width; }
    // A negative width raises 380.
    void setWidth(float width);
    const std::shared_ptr<Picture>& picture() const { return m_picture; }
    void setPicture(std::shared_ptr<Picture> picture) { m_picture = std::move(picture); }

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    float m_width = kDefaultWidth;
    std::shared_ptr<Picture> m_picture;
};

using StatusBarPanelCollection = ItemCollection<StatusBarPanel>;

} // namespace ui
