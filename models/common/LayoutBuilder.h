#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/AttributeValue.h"
#include "common/Element.h"
#include "common/ElementLayout.h"
#include "xml/XmlHelper.h"

namespace models {

namespace detail {
template<class>
struct MemberOf;
template<class C, class M>
struct MemberOf<M C::*> {
    using type = M;
};
}  // namespace detail

// Builds the layout of element class D from pointers to its Attribute<> and Children<>
// members, in declaration order:
//
//   static const models::ElementLayout layout = models::LayoutBuilder<CXML_Entry>()
//       .attribute<&CXML_Entry::m_Key>("Key", "string")
//       .attribute<&CXML_Entry::m_cyclic>("cyclic", "boolean", "0")   // always, default "0"
//       .children<&CXML_Entry::m_Items>("Item")
//       .children<&CXML_Entry::m_DtmVariable>("fdt:DtmVariable", "fdt")
//       .build();
//
// A children entry may name a member function void D::f(std::shared_ptr<T>) that adds each
// loaded child in place of the plain Add (for keyed collections).
template<class D>
class LayoutBuilder {
public:
    template<auto M>
    LayoutBuilder& attribute(std::string name, std::string xdrType)
    {
        return addAttribute<M>(std::move(name), std::move(xdrType), std::nullopt);
    }

    template<auto M>
    LayoutBuilder& attribute(std::string name, std::string xdrType, std::string defaultText)
    {
        return addAttribute<M>(std::move(name), std::move(xdrType), std::move(defaultText));
    }

    template<auto M, auto Append = nullptr>
    LayoutBuilder& children(std::string name, std::string prefix = {})
    {
        ElementField f;
        f.kind = ElementField::Kind::Children;
        f.name = std::move(name);
        f.prefix = std::move(prefix);
        f.loadChild = &loadChild<M, Append>;
        f.storeChildren = &storeChildren<M>;
        f.writeChildren = &writeChildren<M>;
        m_fields.push_back(std::move(f));
        return *this;
    }

    ElementLayout build()
    {
        // A class (or a class between it and Element) with a StoreElement of its own is
        // written through that function only.
        constexpr bool laidOut = std::is_same_v<decltype(&D::StoreElement), void (Element::*)(xml::Node)>;
        return ElementLayout(std::move(m_fields), typeid(D), laidOut);
    }

private:
    template<auto M>
    LayoutBuilder& addAttribute(std::string name, std::string xdrType, std::optional<std::string> defaultText)
    {
        ElementField f;
        f.kind = ElementField::Kind::Attribute;
        f.name = std::move(name);
        f.xdrType = std::move(xdrType);
        f.defaultText = std::move(defaultText);
        f.read = &readAttribute<M>;
        f.value = &valueOf<M>;
        f.defined = &definedOf<M>;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype((std::declval<const D&>().*M).value)>, std::string>) {
            f.text = &textOf<M>;
        }
        m_fields.push_back(std::move(f));
        return *this;
    }

    template<auto M>
    static void readAttribute(Element& e, std::string_view text, const ElementField& f)
    {
        auto& member = static_cast<D&>(e).*M;
        readAttributeValue(member.value, text, f.xdrType);
        member.defined = true;
    }

    template<auto M>
    static com::Variant valueOf(const Element& e)
    {
        return com::Variant((static_cast<const D&>(e).*M).value);
    }

    template<auto M>
    static const std::string& textOf(const Element& e)
    {
        return (static_cast<const D&>(e).*M).value;
    }

    template<auto M>
    static bool definedOf(const Element& e)
    {
        return (static_cast<const D&>(e).*M).defined;
    }

    template<auto M, auto Append>
    static void loadChild(Element& e, const xml::Node& node)
    {
        using Item = typename detail::MemberOf<decltype(M)>::type::Item;
        auto item = std::make_shared<Item>();
        item->LoadElement(node);
        D& d = static_cast<D&>(e);
        if constexpr (std::is_null_pointer_v<decltype(Append)>) {
            (d.*M).get()->Add(std::move(item));
        } else {
            (d.*Append)(std::move(item));
        }
    }

    template<auto M>
    static void storeChildren(Element& e, xml::XmlHelper& helper, const xml::Node& node, const ElementField& f)
    {
        helper.CreateElements(node, f.name, *(static_cast<D&>(e).*M).get(), f.prefix);
    }

    // As CreateElements on a new element: null items left out, an item that raises left out
    // whole and the next one written. An item that stores itself otherwise is stored into a
    // node of a small tree and that node written.
    template<auto M>
    static void writeChildren(Element& e, xml::ElementWriter& writer, const ElementField& f)
    {
        using Item = typename detail::MemberOf<decltype(M)>::type::Item;
        for (const auto& item : *(static_cast<D&>(e).*M).get()) {
            xml::StorableElement* stored = nullptr;
            if constexpr (std::is_base_of_v<xml::StorableElement, Item>) {
                stored = item.get();
            } else {
                stored = dynamic_cast<xml::StorableElement*>(item.get());
            }
            if (stored == nullptr) {
                continue;
            }
            const auto mark = writer.mark();
            bool allowed = true;
            const auto failure = com::trap([&] {
                if constexpr (std::is_base_of_v<Element, Item>) {
                    if (item->storedAsLaidOut()) {
                        allowed = writer.openChild(f.name, f.prefix);
                        if (allowed) {
                            item->WriteElement(writer);
                        }
                        return;
                    }
                }
                allowed = writer.storedChild(f.name, f.prefix, *stored);
            });
            if (!allowed) {
                return;
            }
            if (failure) {
                writer.rollback(mark);
            }
        }
    }

    std::vector<ElementField> m_fields;
};

}  // namespace models
