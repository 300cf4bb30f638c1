/*
 * Ties an entry's key and value to their XML attributes. The names start with a capital, and XML
 * tells case apart.
 */
#include "PDServEntries/CXML_CommonEntries.h"

#include "common/LayoutBuilder.h"

namespace PDServEntries {

const models::ElementLayout& CXML_CommonEntries::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_CommonEntries>()
        .attribute<&CXML_CommonEntries::m_Key>("Key", "string")
        .attribute<&CXML_CommonEntries::m_Value>("Value", "string")
        .build();
    return layout;
}

}  // namespace PDServEntries
