#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "com/Dispatchable.h"
#include "com/Object.h"
#include "com/Variant.h"
#include "common/Children.h"

namespace ScreenPlan {

// What a caller that works by member name gets for a list of child elements ("Application",
// "Button", "Commands", ...): a view on the element's own collection that answers "Add",
// "Item", "Count" and "Remove" by name, so items added through it land in the element.
// Putting the view back by name hands over the collection behind it.
class ElementList : public com::Object, public com::Dispatchable {
public:
    using Index = std::variant<long, std::string>;

    template<class T>
    static std::shared_ptr<ElementList> of(std::shared_ptr<models::ElementCollection<T>> items);

    // The collection behind the view.
    virtual std::shared_ptr<com::Object> items() const = 0;

    virtual long Count() const = 0;
    // A number is a position, a text a key.
    virtual com::Variant Item(const com::Variant& index) const = 0;
    // The item must be an element of the list's class, or nothing; anything else raises 13.
    virtual void Add(const com::Variant& item, std::string_view key = {}, const std::optional<Index>& before = {},
                     const std::optional<Index>& after = {}) = 0;
    virtual void Remove(const com::Variant& index) = 0;

    // A position for a number, a key for a text (VB's collection index rule).
    static Index indexOf(const com::Variant& index);
    // The element an argument holds: a T or nothing; any other value raises 13.
    template<class T>
    static std::shared_ptr<T> objectAs(const com::Variant& value)
    {
        std::shared_ptr<com::Object> object = value.object();
        std::shared_ptr<T> typed = std::dynamic_pointer_cast<T>(object);
        if (object && !typed) {
            typeMismatch();
        }
        return typed;
    }
    [[noreturn]] static void typeMismatch();

protected:
    const com::DispatchTable& dispatchTable() const override;
};

template<class T>
class ElementListOf final : public ElementList {
public:
    using Items = models::ElementCollection<T>;

    explicit ElementListOf(std::shared_ptr<Items> items) : m_items(std::move(items)) {}

    std::shared_ptr<com::Object> items() const override { return m_items; }

    long Count() const override { return m_items->Count(); }

    com::Variant Item(const com::Variant& index) const override
    {
        const Index at = indexOf(index);
        if (const long* position = std::get_if<long>(&at)) {
            return com::Variant(m_items->Item(*position));
        }
        return com::Variant(m_items->Item(std::get<std::string>(at)));
    }

    void Add(const com::Variant& item, std::string_view key, const std::optional<Index>& before,
             const std::optional<Index>& after) override
    {
        m_items->Add(objectAs<T>(item), key, before, after);
    }

    void Remove(const com::Variant& index) override
    {
        const Index at = indexOf(index);
        if (const long* position = std::get_if<long>(&at)) {
            m_items->Remove(*position);
        } else {
            m_items->Remove(std::get<std::string>(at));
        }
    }

private:
    std::shared_ptr<Items> m_items;
};

template<class T>
std::shared_ptr<ElementList> ElementList::of(std::shared_ptr<models::ElementCollection<T>> items)
{
    return std::make_shared<ElementListOf<T>>(std::move(items));
}

}  // namespace ScreenPlan
