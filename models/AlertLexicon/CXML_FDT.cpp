#include "AlertLexicon/CXML_FDT.h"

#include "common/LayoutBuilder.h"

namespace AlertLexicon {

const models::ElementLayout& CXML_FDT::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_FDT>()
        .attribute<&CXML_FDT::m_nodeId>("fdt:nodeId", "string")
        .attribute<&CXML_FDT::m_version>("fdt:version", "string")
        .children<&CXML_FDT::m_MessageEntry>("MessageEntry")
        .build();
    return layout;
}

}  // namespace AlertLexicon
