/*
 * Maps a response to its nodeId attribute and two kinds of child element.
 */
#include "PandevCommand/CXML_Response.h"

#include "common/LayoutBuilder.h"

namespace PandevCommand {

const models::ElementLayout& CXML_Response::layout() const
{
    // Codes are declared before names, and they are written in that order even if the source text
    // mixed them.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Response>()
        .attribute<&CXML_Response::m_nodeId>("nodeId", "id")
        .children<&CXML_Response::m_CmdResponseCode>("CmdResponseCode")
        .children<&CXML_Response::m_ParameterName>("ParameterName")
        .build();
    return layout;
}

}  // namespace PandevCommand
