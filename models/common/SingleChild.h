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
        if (m_single) {
            m_children.get()->Add(std::move(m_single));
            m_single.reset();
        }
        return m_children.get();
    }

    // Replaces what is held; nullptr drops it and the next get creates an empty collection.
    void put(CollectionPtr items)
    {
        m_children.put(std::move(items));
        m_single.reset();
    }

    bool exists() const { return m_children.exists() || m_single != nullptr; }
    void drop()
    {
        m_children.drop();
        m_single.reset();
    }

    // The only item, or nothing when none or more than one is held.
    std::shared_ptr<T> single() { return m_single ? m_single : m_children.single(); }

    // Removes the item when exactly one is held, then adds the given one (nothing adds nothing).
    void putSingle(std::shared_ptr<T> item)
    {
        if (!m_children.exists() && item) {
            m_single = std::move(item);
            return;
        }
        if (m_single) {
            // Nothing put in place of the one item leaves an empty collection, as Children does.
            m_single.reset();
            m_children.get();
            return;
        }
        m_children.putSingle(std::move(item));
    }

private:
    // Either nothing, the one item alone, or the collection (which then holds every item).
    Children<T> m_children;
    std::shared_ptr<T> m_single;
};

}  // namespace models
