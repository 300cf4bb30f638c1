/*
 * Gives access to the two collections at the top of a service-entries document. Each can be
 * fetched, replaced, tested for existence and dropped without touching the other. The layout
 * decides their order in the text, whichever was filled first.
 */
#pragma once

#include "PDServEntries/CXML_CommonEntries.h"
#include "PDServEntries/CXML_ProductEntries.h"
#include "common/Children.h"
#include "common/Element.h"

namespace PDServEntries {

// The root "ServiceEntriesList": the service entries, then the product groups.
class CXML_ServiceEntriesList : public models::Element {
public:
    using CommonEntriesCollection = models::Children<CXML_CommonEntries>::CollectionPtr;
    using ProductEntriesCollection = models::Children<CXML_ProductEntries>::CollectionPtr;

    const CommonEntriesCollection& CommonEntries() { return m_CommonEntries.get(); }
    // Ask this before calling the getter when it matters whether the collection was there, as the
    // getter may create it.
    bool CommonEntriesDefined() const { return m_CommonEntries.exists(); }
    const ProductEntriesCollection& ProductEntries() { return m_ProductEntries.get(); }
    bool ProductEntriesDefined() const { return m_ProductEntries.exists(); }

    void CommonEntries(CommonEntriesCollection value) { m_CommonEntries.put(std::move(value)); }
    // Lets go of the whole collection, whereas undefining a key in an entry or group only lowers a
    // flag.
    void CommonEntriesUndefine() { m_CommonEntries.drop(); }
    void ProductEntries(ProductEntriesCollection value) { m_ProductEntries.put(std::move(value)); }
    void ProductEntriesUndefine() { m_ProductEntries.drop(); }

protected:
    const models::ElementLayout& layout() const override;

private:
    models::Children<CXML_CommonEntries> m_CommonEntries;
    models::Children<CXML_ProductEntries> m_ProductEntries;
};

}  // namespace PDServEntries
