#include "ZEBPDAccessInformation/CXML_Parameter.h"

#include "common/LayoutBuilder.h"

namespace ZEBPDAccessInformation {

Fdt_dataType CXML_Parameter::DataTypeFromText(const std::string& text)
{
    return fdt::DataTypeFromText(text);
}

std::string CXML_Parameter::DataTypeToText(Fdt_dataType value)
{
    return std::string(fdt::DataTypeToText(value));
}

const models::ElementLayout& CXML_Parameter::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Parameter>()
        .attribute<&CXML_Parameter::m_nodeId>("fdt:nodeId", "string")
        .attribute<&CXML_Parameter::m_id>("fdt:id", "string")
        .attribute<&CXML_Parameter::m_name>("fdt:name", "string")
        .attribute<&CXML_Parameter::m_descriptor>("fdt:descriptor", "string")
        .attribute<&CXML_Parameter::m_readAccess>("fdt:readAccess", "boolean", "1")
        .attribute<&CXML_Parameter::m_writeAccess>("fdt:writeAccess", "boolean", "0")
        .attribute<&CXML_Parameter::m_dataType>("fdt:dataType", "enumeration")
        .attribute<&CXML_Parameter::m_byteLength>("fdt:byteLength", "ui4")
        .attribute<&CXML_Parameter::m_tableCode>("tableCode", "ui1")
        .attribute<&CXML_Parameter::m_opc>("opc", "boolean", "0")
        .attribute<&CXML_Parameter::m_persistent>("persistent", "boolean", "0")
        .build();
    return layout;
}

}  // namespace ZEBPDAccessInformation
