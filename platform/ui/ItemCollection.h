#pragma once
// The 1-based keyed collections of the common controls: a tab strip's Tabs, a toolbar's Buttons,
// a list view's ColumnHeaders and ListItems, a list item's ListSubItems. Keys are matched without
// regard to case and hashed. A position outside the collection raises 35600, a key no item has
// 35601, a key in use 35602. Iteration goes by position: an item removed on the way ends the walk
// at the new count.

#include "ui/CollectionItem.h"
#include "ui/Errors.h"
#include "ui/detail/PositionIterator.h"

#include "com/Conversions.h"
#include "com/Dispatchable.h"
#include "com/Object.h"
#include "com/Strings.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ui {

template <class T>
class ItemCollection : public com::Object, public com::Dispatchable {
public:
    long Count() const { return static_cast<long>(m_items.size()); }

    const std::shared_ptr<T>& Item(long index) const {
        if (index < 1 || index > Count())
            raiseError(err::IndexOutOfBounds, kSource);
        return m_items[static_cast<size_t>(index - 1)];
    }
    const std::shared_ptr<T>& Item(std::string_view key) const {
        const auto it = m_byKey.find(com::foldCase(key));
        if (it == m_byKey.end())
            raiseError(err::ElementNotFound, kSource);
        return m_items[static_cast<size_t>(it->second->index() - 1)];
    }
    // Item by a value: a text is a key, anything else a position.
    const std::shared_ptr<T>& itemOf(const com::Variant& index) const {
        if (index.type() == com::VarType::String)
            return Item(std::string_view(index.toString()));
        return Item(static_cast<long>(com::CLng(index)));
    }
    // Nothing when no item has the key.
    std::shared_ptr<T> find(std::string_view key) const {
        const auto it = m_byKey.find(com::foldCase(key));
        return it == m_byKey.end() ? nullptr : m_items[static_cast<size_t>(it->second->index() - 1)];
    }
    bool contains(const T& item) const {
        const long index = item.index();
        return index >= 1 && index <= Count() && m_items[static_cast<size_t>(index - 1)].get() == &item;
    }
    // A new key for an item of the collection: 35602 when another item has it; the empty key
    // leaves the item without one.
    void setKey(T& item, std::string key) {
        auto folded = com::foldCase(key);
        const auto it = m_byKey.find(folded);
        if (it != m_byKey.end() && it->second != &item)
            raiseError(err::KeyNotUnique, kSource);
        if (!item.m_key.empty())
            m_byKey.erase(com::foldCase(item.m_key));
        item.m_key = std::move(key);
        if (!item.m_key.empty())
            m_byKey.emplace(std::move(folded), &item);
    }

    // A new item with the text at the position (0: after the last), under the key (none when empty).
    std::shared_ptr<T> Add(long index = 0, std::string key = {}, std::string text = {}) {
        auto item = std::make_shared<T>(std::move(text));
        place(item, index, std::move(key));
        return item;
    }
    void Remove(const com::Variant& index) {
        const auto item = itemOf(index);
        const auto position = static_cast<size_t>(item->index() - 1);
        if (!item->key().empty())
            m_byKey.erase(com::foldCase(item->key()));
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(position));
        item->m_index = 0;
        renumber(position);
    }
    void Clear() {
        for (const auto& item : m_items)
            item->m_index = 0;
        m_items.clear();
        m_byKey.clear();
    }

    using Iterator = detail::PositionIterator<std::shared_ptr<T>>;
    Iterator begin() const { return Iterator(m_items, 0); }
    Iterator end() const { return Iterator::end(m_items); }

protected:
    static constexpr const char* kSource = "ItemCollection";

    // Where a new item goes: the requested place (0-based), or where a sorted collection keeps it.
    virtual size_t positionFor(const T& /*item*/, size_t requested) const { return requested; }
    // Called once the item holds its place and key.
    virtual void placed(T& /*item*/) {}
    // The by-name Add(Index, Key, Text, ...); a kind with more arguments reads them itself.
    virtual std::shared_ptr<T> addFrom(std::vector<com::Variant>& args) {
        return Add(positionArgument(args, 0), textArgument(args, 1), textArgument(args, 2));
    }
    static long positionArgument(const std::vector<com::Variant>& args, size_t at) {
        return at < args.size() && !args[at].isEmpty() ? static_cast<long>(com::CLng(args[at])) : 0;
    }
    static std::string textArgument(const std::vector<com::Variant>& args, size_t at) {
        return at < args.size() && !args[at].isEmpty() ? com::CStr(args[at]) : std::string();
    }

    // Gives the items from the position on their 1-based index again.
    void renumber(size_t from) {
        for (size_t i = from; i < m_items.size(); ++i)
            m_items[i]->m_index = static_cast<long>(i + 1);
    }

    const com::DispatchTable& dispatchTable() const override {
        static const auto table = [] {
            com::DispatchTableFor<ItemCollection> t;
            t.property("Count", [](ItemCollection& c) { return com::Variant(c.Count()); });
            t.method("Item", [](ItemCollection& c, std::vector<com::Variant>& args) {
                com::DispatchTable::checkArgs(args, 1, 1);
                return com::Variant(c.itemOf(args[0]));
            });
            t.method("Add", [](ItemCollection& c, std::vector<com::Variant>& args) {
                com::DispatchTable::checkArgs(args, 0, 6);
                return com::Variant(c.addFrom(args));
            });
            t.method("Remove", [](ItemCollection& c, std::vector<com::Variant>& args) {
                com::DispatchTable::checkArgs(args, 1, 1);
                c.Remove(args[0]);
                return com::Variant();
            });
            t.method("Clear", [](ItemCollection& c, std::vector<com::Variant>& args) {
                com::DispatchTable::checkArgs(args, 0, 0);
                c.Clear();
                return com::Variant();
            });
            return t;
        }();
        return table;
    }

    std::vector<std::shared_ptr<T>> m_items;

private:
    void place(const std::shared_ptr<T>& item, long index, std::string key) {
        if (index < 0 || index > Count() + 1)
            raiseError(err::IndexOutOfBounds, kSource);
        auto folded = com::foldCase(key);
        if (!key.empty() && m_byKey.contains(folded))
            raiseError(err::KeyNotUnique, kSource);
        const size_t position = positionFor(*item, index == 0 ? m_items.size() : static_cast<size_t>(index - 1));
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(position), item);
        renumber(position);
        item->m_key = std::move(key);
        if (!item->m_key.empty())
            m_byKey.emplace(std::move(folded), item.get());
        placed(*item);
    }

    std::unordered_map<std::string, T*> m_byKey;
};

} // namespace ui
