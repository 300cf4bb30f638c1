#include "ZEBPDAccessInformation/CXML_Information.h"

#include "common/LayoutBuilder.h"

namespace ZEBPDAccessInformation {

const models::ElementLayout& CXML_Information::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Information>()
        .attribute<&CXML_Information::m_nodeId>("fdt:nodeId", "string")
        .children<&CXML_Information::m_Parameter>("Parameter")
        .children<&CXML_Information::m_DevFunction>("DevFunction")
        .build();
    return layout;
}

}  // namespace ZEBPDAccessInformation
