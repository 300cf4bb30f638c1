/*
 * Maps the two members of a name element to the XML attributes nodeId and name; it declares no
 * child elements.
 */
#include "PandevCommand/CXML_ParameterName.h"

#include "common/LayoutBuilder.h"

namespace PandevCommand {

const models::ElementLayout& CXML_ParameterName::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_ParameterName>()
        .attribute<&CXML_ParameterName::m_nodeId>("nodeId", "id")
        .attribute<&CXML_ParameterName::m_name>("name", "string")
        .build();
    return layout;
}

}  // namespace PandevCommand
