/*
 * Ties the fields of a command parameter to their XML names and converts its data type between
 * enum and text. The field holds the text: the dataType getter converts on each read and the put
 * converts before storing, both through the fdt functions.
 */
#include "PandevCommand/CXML_CmdParameter.h"

#include "common/LayoutBuilder.h"

namespace PandevCommand {

// The texts are those of the FDT data-type library, compared exactly.
Fdt_dataType CXML_CmdParameter::DataTypeFromText(const std::string& text) { return fdt::DataTypeFromText(text); }

std::string CXML_CmdParameter::DataTypeToText(Fdt_dataType value) { return std::string(fdt::DataTypeToText(value)); }

const models::ElementLayout& CXML_CmdParameter::layout() const
{
    // The layout refers to members, not to values, so one static object serves every parameter.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_CmdParameter>()
        .attribute<&CXML_CmdParameter::m_nodeId>("nodeId", "id")
        .attribute<&CXML_CmdParameter::m_id>("fdt:id", "string")
        .attribute<&CXML_CmdParameter::m_dataType>("fdt:dataType", "enumeration")
        .attribute<&CXML_CmdParameter::m_size>("size", "ui1")
        .attribute<&CXML_CmdParameter::m_tableCode>("tableCode", "ui1")
        .attribute<&CXML_CmdParameter::m_opc>("opc", "boolean", "0")
        .attribute<&CXML_CmdParameter::m_persistent>("persistent", "boolean", "0")
        .attribute<&CXML_CmdParameter::m_parameterComment>("parameterComment", "string")
        .children<&CXML_CmdParameter::m_ParameterName>("ParameterName")
        .build();
    return layout;
}

}  // namespace PandevCommand
