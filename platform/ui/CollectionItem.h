#pragma once
// One item of a common control's collection (a tab, a toolbar button, a column header, a list
// item or sub-item): its position and key, which its collection keeps, and the texts every kind
// carries. The collection owns its items.

#include "ui/detail/Members.h"

#include "com/Dispatchable.h"
#include "com/Object.h"

#include <string>

namespace ui {

template <class T>
class ItemCollection;

class CollectionItem : public com::Object, public com::Dispatchable {
public:
    // 1-based; 0 once the item left its collection.
    long index() const { return m_index; }
    // Empty for an item added without a key.
    const std::string& key() const { return m_key; }
    // The caption of a tab or button, the text of a header or list item.
    const std::string& text() const { return m_text; }
    void setText(std::string text) { m_text = std::move(text); }
    const std::string& tag() const { return m_tag; }
    void setTag(std::string tag) { m_tag = std::move(tag); }
    const std::string& toolTipText() const { return m_toolTipText; }
    void setToolTipText(std::string text) { m_toolTipText = std::move(text); }

protected:
    explicit CollectionItem(std::string text) : m_text(std::move(text)) {}
    // The key of an item no collection holds (a collection keeps the keys of its own).
    void setKeyOutsideCollection(std::string key) { m_key = std::move(key); }

    // Index, Key and Tag by name, and the text under the name its kind gives it.
    template <class C>
    static void addCommonMembers(com::DispatchTableFor<C>& table, std::string textName) {
        table.property("Index", [](C& item) { return com::Variant(item.index()); });
        detail::readOnly<&C::key>(table, "Key");
        detail::property<&C::tag, &C::setTag>(table, "Tag");
        detail::property<&C::text, &C::setText>(table, std::move(textName));
    }

private:
    template <class>
    friend class ItemCollection;

    long m_index = 0;
    std::string m_key;
    std::string m_text;
    std::string m_tag;
    std::string m_toolTipText;
};

} // namespace ui
