#pragma once

#include <memory>
#include <utility>

#include "common/Children.h"

namespace models {

// A kind of child that an element holds at most once in practice (a variable's one
// "fdt:DtmVariable"): the same calls as Children<T>, but the one item is held by itself until
// someone asks for the collection, which is then made with it. An element of which thousands
// live at once so saves a collection each.
template<class T>
class SingleChild {
public:
    using Item = T;
    using CollectionPtr = typename Children<T>::CollectionPtr;

    // The collection itself, made when absent (with the item held alone, if any).
    const CollectionPtr& get()
    {
        if (!m_items) {
            m_items = std::make_shared<ElementCollection<T>>();
            if (m_single) {
                m_items->Add(std::move(m_single));
                m_single.reset();
            }
        }
        return m_items;
    }

    // Replaces what is held; nullptr drops it and the next get creates an empty collection.
    void put(CollectionPtr items)
    {
        m_items = std::move(items);
        m_single.reset();
    }

    bool exists() const { return m_items != nullptr || m_single != nullptr; }
    void drop()
    {
        m_items.reset();
        m_single.reset();
    }

    // The only item, or nothing when none or more than one is held.
    std::shared_ptr<T> single()
    {
        if (m_single)
            return m_single;
        const CollectionPtr& items = get();
        return items->Count() == 1 ? items->Item(1) : nullptr;
    }

    // Removes the item when exactly one is held, then adds the given one (nothing adds nothing).
    void putSingle(std::shared_ptr<T> item)
    {
        if (!m_items && item) {
            m_single = std::move(item);
            return;
        }
        if (m_single) {
            // Nothing put in place of the one item leaves an empty collection, as Children does.
            m_single.reset();
            get();
            return;
        }
        const CollectionPtr& items = get();
        if (items->Count() == 1) {
            items->Remove(1);
        }
        if (item) {
            items->Add(std::move(item));
        }
    }

private:
    // Either nothing, the one item alone, or the collection (which then holds every item).
    CollectionPtr m_items;
    std::shared_ptr<T> m_single;
};

}  // namespace models
