#pragma once
// Declares a by-name property once from its C++ getter and setter; a put converts the value as
// VB converts it to the setter's type (13 type mismatch, 6 overflow); an object is taken as it is.

#include "com/Dispatchable.h"
#include "com/Variant.h"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace ui::detail {

template <class T>
struct IsSharedPtr : std::false_type {};
template <class T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {};

// An object put answers nothing when the value holds another class.
template <class T>
T fromVariant(const com::Variant& value) {
    if constexpr (IsSharedPtr<T>::value)
        return value.objectAs<typename T::element_type>();
    else
        return com::to<T>(value);
}

template <class>
struct SetterArg;
template <class C, class A>
struct SetterArg<void (C::*)(A)> {
    using type = std::remove_cvref_t<A>;
};

template <auto Get, auto Set, class C>
void property(com::DispatchTableFor<C>& table, std::string name) {
    using Arg = typename SetterArg<decltype(Set)>::type;
    table.property(
        std::move(name), [](C& self) { return com::Variant((self.*Get)()); },
        [](C& self, const com::Variant& value) { (self.*Set)(fromVariant<Arg>(value)); });
}

template <auto Get, class C>
void readOnly(com::DispatchTableFor<C>& table, std::string name) {
    table.property(std::move(name), [](C& self) { return com::Variant((self.*Get)()); });
}

} // namespace ui::detail
