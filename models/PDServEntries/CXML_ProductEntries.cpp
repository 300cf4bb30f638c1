/*
 * Lays out a product group: its own key as an attribute, then the entries that belong to it,
 * through one shared layout.
 */
#include "PDServEntries/CXML_ProductEntries.h"

#include "common/LayoutBuilder.h"

namespace PDServEntries {

const models::ElementLayout& CXML_ProductEntries::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_ProductEntries>()
        .attribute<&CXML_ProductEntries::m_Key>("Key", "string")
        .children<&CXML_ProductEntries::m_CommonEntries>("CommonEntries")
        .build();
    return layout;
}

}  // namespace PDServEntries
