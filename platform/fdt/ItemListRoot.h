#pragma once
// An item-list document of single data access ("DTMItemListSchema.xml"): the item infos that
// answer the frame's question which items there are, and the items of a read or write request
// or of its answer, each list present or not. ItemListLoader turns it into text and back.

#include "fdt/DocumentConverter.h"
#include "fdt/Item.h"
#include "fdt/ItemInfo.h"

#include "com/Collection.h"
#include "com/Object.h"
#include "xml/StorableElement.h"

#include <memory>

namespace fdt {

using ItemInfoList = com::Collection<std::shared_ptr<ItemInfo>>;
using ItemList = com::Collection<std::shared_ptr<Item>>;

class ItemListRoot : public com::Object, public xml::StorableElement {
public:
    static constexpr const char* kSchema = "DTMItemListSchema.xml";
    // The object is the root "FDT" itself.
    static constexpr const char* kElement = nullptr;

    // Nothing until one is put or loaded; a list that is held is written, even when empty.
    std::shared_ptr<fdt::ItemInfoList> ItemInfoList() const { return m_itemInfos; }
    void setItemInfoList(std::shared_ptr<fdt::ItemInfoList> itemInfos) { m_itemInfos = std::move(itemInfos); }
    std::shared_ptr<fdt::ItemList> ItemList() const { return m_items; }
    void setItemList(std::shared_ptr<fdt::ItemList> items) { m_items = std::move(items); }

    void LoadElement(xml::Node node) override;
    void StoreElement(xml::Node node) override;

private:
    std::shared_ptr<fdt::ItemInfoList> m_itemInfos;
    std::shared_ptr<fdt::ItemList> m_items;
};

using ItemListLoader = DocumentConverter<ItemListRoot>;

} // namespace fdt
