/*
 * Lays out the root, which has no attributes of its own: the common entries are written first and
 * the product groups after them.
 */
#include "PDServEntries/CXML_ServiceEntriesList.h"

#include "common/LayoutBuilder.h"

namespace PDServEntries {

const models::ElementLayout& CXML_ServiceEntriesList::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_ServiceEntriesList>()
        .children<&CXML_ServiceEntriesList::m_CommonEntries>("CommonEntries")
        .children<&CXML_ServiceEntriesList::m_ProductEntries>("ProductEntries")
        .build();
    return layout;
}

}  // namespace PDServEntries
