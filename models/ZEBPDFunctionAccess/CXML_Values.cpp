#include "ZEBPDFunctionAccess/CXML_Values.h"

#include "common/LayoutBuilder.h"

namespace ZEBPDFunctionAccess {

const models::ElementLayout& CXML_Values::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Values>()
        .attribute<&CXML_Values::m_nodeId>("fdt:nodeId", "string")
        .children<&CXML_Values::m_DevFunction>("DevFunction")
        .build();
    return layout;
}

}  // namespace ZEBPDFunctionAccess
