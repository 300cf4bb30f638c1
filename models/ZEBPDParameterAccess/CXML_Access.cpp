#include "ZEBPDParameterAccess/CXML_Access.h"

#include "common/LayoutBuilder.h"

namespace ZEBPDParameterAccess {

const models::ElementLayout& CXML_Access::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Access>()
        .attribute<&CXML_Access::m_nodeId>("fdt:nodeId", "string")
        .children<&CXML_Access::m_Parameter>("Parameter")
        .build();
    return layout;
}

}  // namespace ZEBPDParameterAccess
