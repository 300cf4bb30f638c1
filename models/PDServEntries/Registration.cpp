/*
 * Fills the given registry with one factory per ProgID. Each factory calls std::make_shared anew,
 * so two creations under the same ProgID yield two separate objects.
 */
#include "PDServEntries/Registration.h"

#include "PDServEntries/CXMLLoad.h"

namespace PDServEntries {

void registerClasses(com::ClassRegistry& registry)
{
    registry.add("PDServEntries.CXMLLoad", "", [] { return std::make_shared<CXMLLoad>(); });
    registry.add("PDServEntries.CXML_ServiceEntriesList", "", [] { return std::make_shared<CXML_ServiceEntriesList>(); });
    registry.add("PDServEntries.CXML_CommonEntries", "", [] { return std::make_shared<CXML_CommonEntries>(); });
    registry.add("PDServEntries.CXML_ProductEntries", "", [] { return std::make_shared<CXML_ProductEntries>(); });
}

}  // namespace PDServEntries
