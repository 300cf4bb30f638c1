#include "ZEBPDParameterAccess/CXML_Parameter.h"

#include "common/LayoutBuilder.h"

namespace ZEBPDParameterAccess {

const models::ElementLayout& CXML_Parameter::layout() const
{
    // The table code is an "int" here, unlike the "ui1" of the access information.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Parameter>()
        .attribute<&CXML_Parameter::m_nodeId>("fdt:nodeId", "string")
        .attribute<&CXML_Parameter::m_id>("fdt:id", "string")
        .attribute<&CXML_Parameter::m_tableCode>("tableCode", "int")
        .attribute<&CXML_Parameter::m_time>("fdt:time", "dateTime")
        .children<&CXML_Parameter::m_DtmVariable>("fdt:DtmVariable", "fdt")
        .children<&CXML_Parameter::m_CommunicationError>("fdt:CommunicationError", "fdt")
        .build();
    return layout;
}

}  // namespace ZEBPDParameterAccess
