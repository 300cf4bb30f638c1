/*
 * Lays out the root of the list: its own id, then the parameters in the order the collection holds
 * them.
 */
#include "CommandArgs/CXML_Parameters.h"

#include "common/LayoutBuilder.h"

namespace CommandArgs {

const models::ElementLayout& CXML_Parameters::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Parameters>()
        .attribute<&CXML_Parameters::m_nodeId>("nodeId", "id")
        .children<&CXML_Parameters::m_Parameter>("Parameter")
        .build();
    return layout;
}

}  // namespace CommandArgs
