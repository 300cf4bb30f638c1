#include "ZEBPDFunctionAccess/CXML_DevFunction.h"

#include "common/LayoutBuilder.h"

namespace ZEBPDFunctionAccess {

const models::ElementLayout& CXML_DevFunction::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_DevFunction>()
        .attribute<&CXML_DevFunction::m_nodeId>("fdt:nodeId", "string")
        .attribute<&CXML_DevFunction::m_comment>("comment", "string")
        .children<&CXML_DevFunction::m_EnumeratorEntry>("fdt:EnumeratorEntry", "fdt")
        .children<&CXML_DevFunction::m_DtmVariable>("fdt:DtmVariable", "fdt")
        .build();
    return layout;
}

}  // namespace ZEBPDFunctionAccess
