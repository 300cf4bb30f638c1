/*
 * Ties the id and the text of a response to their XML attributes, with the id written first
 * whatever the order of puts.
 */
#include "CommandArgs/CXML_Response.h"

#include "common/LayoutBuilder.h"

namespace CommandArgs {

const models::ElementLayout& CXML_Response::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Response>()
        .attribute<&CXML_Response::m_responseId>("responseId", "ui1")
        .attribute<&CXML_Response::m_responseText>("responseText", "string")
        .build();
    return layout;
}

}  // namespace CommandArgs
