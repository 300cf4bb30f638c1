#include "ZEBPDAccessInformation/CXML_DevFunction.h"

#include "common/LayoutBuilder.h"

namespace ZEBPDAccessInformation {

const models::ElementLayout& CXML_DevFunction::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_DevFunction>()
        .attribute<&CXML_DevFunction::m_nodeId>("fdt:nodeId", "string")
        .attribute<&CXML_DevFunction::m_comment>("comment", "string")
        .children<&CXML_DevFunction::m_EnumeratorEntry>("fdt:EnumeratorEntry", "fdt")
        .build();
    return layout;
}

}  // namespace ZEBPDAccessInformation
