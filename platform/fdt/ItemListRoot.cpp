#include "fdt/ItemListRoot.h"

#include "fdt/ElementIo.h"
#include "fdt/detail/DocumentIo.h"

namespace fdt {

namespace {

constexpr const char* kInfoList = "DtmItemInfoList";
constexpr const char* kInfo = "DtmItemInfo";
constexpr const char* kItemList = "DtmItemList";
constexpr const char* kItem = "DtmItem";

// A new list of the child's elements when the child is there.
template <class List>
void loadList(xml::Node root, const char* listName, const char* itemName, std::shared_ptr<List>& list) {
    const xml::Node child = io::firstChild(root, listName);
    if (!child)
        return;
    auto read = std::make_shared<List>();
    detail::loadChildren(child, itemName, *read);
    list = std::move(read);
}

template <class List>
void storeList(xml::Node root, const char* listName, const char* itemName, const std::shared_ptr<List>& list) {
    if (list)
        detail::storeChildren(io::appendElement(root, listName), itemName, *list);
}

} // namespace

void ItemListRoot::LoadElement(xml::Node node) {
    loadList(node, kInfoList, kInfo, m_itemInfos);
    loadList(node, kItemList, kItem, m_items);
}

void ItemListRoot::StoreElement(xml::Node node) {
    node.setAttribute("xmlns:fdt", io::kFdtNamespace);
    storeList(node, kInfoList, kInfo, m_itemInfos);
    storeList(node, kItemList, kItem, m_items);
}

} // namespace fdt
