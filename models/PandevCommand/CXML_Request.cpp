/*
 * Maps a request to one attribute and its ParameterName children, through a layout built once and
 * shared by all requests.
 */
#include "PandevCommand/CXML_Request.h"

#include "common/LayoutBuilder.h"

namespace PandevCommand {

const models::ElementLayout& CXML_Request::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Request>()
        .attribute<&CXML_Request::m_nodeId>("nodeId", "id")
        .children<&CXML_Request::m_ParameterName>("ParameterName")
        .build();
    return layout;
}

}  // namespace PandevCommand
