#pragma once

#include <string>

#include "common/Attribute.h"
#include "common/Element.h"

namespace PDServEntries {

// One service entry: a key and its value, both taken exactly as they stand.
class CXML_CommonEntries : public models::Element {
public:
    const std::string& Key() const { return m_Key.value; }
    bool KeyDefined() const { return m_Key.defined; }
    const std::string& Value() const { return m_Value.value; }
    bool ValueDefined() const { return m_Value.defined; }

    void Key(std::string value) { m_Key.put(std::move(value)); }
    // Lowers the flag only: the text stays, and a held document keeps its attribute.
    void KeyUndefine() { m_Key.defined = false; }
    void Value(std::string value) { m_Value.put(std::move(value)); }
    void ValueUndefine() { m_Value.defined = false; }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_Key;
    models::TextAttribute m_Value;
};

}  // namespace PDServEntries
