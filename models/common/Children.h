#pragma once

#include <memory>
#include <utility>

#include "com/Collection.h"

namespace models {

template<class T>
using ElementCollection = com::Collection<std::shared_ptr<T>>;

// One kind of child element of an element class: a collection (1-based, items added without
// keys) that comes into being on first access. A child that the format allows at most once
// lives in such a collection too and is reached through single()/putSingle().
template<class T>
class Children {
public:
    using Item = T;
    using CollectionPtr = std::shared_ptr<ElementCollection<T>>;

    // The collection itself, created empty when absent; callers add and remove in place.
    const CollectionPtr& get()
    {
        if (!m_items) {
            m_items = std::make_shared<ElementCollection<T>>();
        }
        return m_items;
    }

    // Replaces the held collection; nullptr drops it and the next get creates an empty one.
    void put(CollectionPtr items) { m_items = std::move(items); }

    bool exists() const { return m_items != nullptr; }
    void drop() { m_items.reset(); }

    // The only item, or nothing when the collection holds none or more than one.
    std::shared_ptr<T> single()
    {
        const CollectionPtr& items = get();
        return items->Count() == 1 ? items->Item(1) : nullptr;
    }

    // Removes the item when exactly one is held, then adds the given one (nothing adds nothing).
    void putSingle(std::shared_ptr<T> item)
    {
        const CollectionPtr& items = get();
        if (items->Count() == 1) {
            items->Remove(1);
        }
        if (item) {
            items->Add(std::move(item));
        }
    }

private:
    CollectionPtr m_items;
};

}  // namespace models
