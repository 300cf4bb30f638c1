#pragma once

// Builds the by-name members of an element class from pointers to its Attribute<> and
// Children<> members. Included only by the element sources.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "ScreenPlan/ElementList.h"
#include "com/Dispatchable.h"
#include "com/Variant.h"
#include "common/Children.h"

namespace ScreenPlan::detail {

template<class>
struct ChildOf;
template<class C, class T>
struct ChildOf<models::Children<T> C::*> {
    using type = T;
};

template<class C>
class MemberTable {
public:
    // An attribute: the get returns the member, the put converts the value as VB converts it to
    // the member's type (13 type mismatch, 6 overflow), stores it and raises the flag.
    template<auto M>
    MemberTable& attribute(std::string name)
    {
        m_table.property(
            std::move(name), [](C& self) { return com::Variant((self.*M).value); },
            [](C& self, const com::Variant& value) {
                (self.*M).put(com::to<std::remove_cvref_t<decltype((self.*M).value)>>(value));
            });
        return *this;
    }

    // A child held at most once: the get answers the only child or nothing, the put replaces.
    template<auto M>
    MemberTable& single(std::string name)
    {
        using T = typename ChildOf<decltype(M)>::type;
        m_table.property(
            std::move(name), [](C& self) { return com::Variant((self.*M).single()); },
            [](C& self, const com::Variant& value) { (self.*M).putSingle(ElementList::objectAs<T>(value)); });
        return *this;
    }

    // A list of children: the get answers a view that adds by name; the put takes such a view,
    // the collection itself, or nothing (which drops the list).
    template<auto M>
    MemberTable& list(std::string name)
    {
        using T = typename ChildOf<decltype(M)>::type;
        m_table.property(
            std::move(name), [](C& self) { return com::Variant(ElementList::of<T>((self.*M).get())); },
            [](C& self, const com::Variant& value) {
                std::shared_ptr<com::Object> object = ElementList::objectAs<com::Object>(value);
                if (auto view = std::dynamic_pointer_cast<ElementList>(object)) {
                    object = view->items();
                }
                auto items = std::dynamic_pointer_cast<models::ElementCollection<T>>(object);
                if (object && !items) {
                    ElementList::typeMismatch();
                }
                (self.*M).put(std::move(items));
            });
        return *this;
    }

    MemberTable& property(std::string name, std::function<com::Variant(C&)> get,
                          std::function<void(C&, const com::Variant&)> set)
    {
        m_table.property(std::move(name), std::move(get), std::move(set));
        return *this;
    }

    com::DispatchTable build() { return std::move(m_table); }

private:
    com::DispatchTableFor<C> m_table;
};

}  // namespace ScreenPlan::detail
