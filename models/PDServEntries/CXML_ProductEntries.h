#pragma once

#include <string>

#include "PDServEntries/CXML_CommonEntries.h"
#include "common/Attribute.h"
#include "common/Children.h"
#include "common/Element.h"

namespace PDServEntries {

// A group of service entries under a key of its own.
class CXML_ProductEntries : public models::Element {
public:
    using CommonEntriesCollection = models::Children<CXML_CommonEntries>::CollectionPtr;

    const std::string& Key() const { return m_Key.value; }
    bool KeyDefined() const { return m_Key.defined; }
    const CommonEntriesCollection& CommonEntries() { return m_CommonEntries.get(); }
    // Whether the collection exists now; asking does not create it.
    bool CommonEntriesDefined() const { return m_CommonEntries.exists(); }

    void Key(std::string value) { m_Key.put(std::move(value)); }
    void KeyUndefine() { m_Key.defined = false; }
    void CommonEntries(CommonEntriesCollection value) { m_CommonEntries.put(std::move(value)); }
    void CommonEntriesUndefine() { m_CommonEntries.drop(); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::TextAttribute m_Key;
    models::Children<CXML_CommonEntries> m_CommonEntries;
};

}  // namespace PDServEntries
