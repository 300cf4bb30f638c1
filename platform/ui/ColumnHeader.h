#pragma once
// One column of a list view in report view: its heading text and width in twips; its left edge
// follows from the widths of the columns before it.

#include "ui/CollectionItem.h"

#include <memory>
#include <string>

namespace ui {

class ColumnHeaderCollection;

class ColumnHeader : public CollectionItem {
public:
    static constexpr float kDefaultWidth = 1440;

    explicit ColumnHeader(std::string text) : CollectionItem(std::move(text)) {}

    float width() const { return m_width; }
    // A negative width raises 380.
    void setWidth(float width);
    // The sum of the widths of the columns before this one; 0 once removed.
    float left() const;
    // A key another header of the list has raises 35602.
    void setKey(std::string key);

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    friend class ColumnHeaderCollection;

    float m_width = kDefaultWidth;
    std::weak_ptr<ColumnHeaderCollection> m_headers;
};

} // namespace ui
