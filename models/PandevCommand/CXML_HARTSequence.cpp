/*
 * Maps the members of a sequence element to their XML names and value types, ending with the child
 * steps.
 */
#include "PandevCommand/CXML_HARTSequence.h"

#include "common/LayoutBuilder.h"

namespace PandevCommand {

const models::ElementLayout& CXML_HARTSequence::layout() const
{
    // Built on the first call and shared by all instances, since it refers to members and not to
    // values.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_HARTSequence>()
        .attribute<&CXML_HARTSequence::m_nodeId>("nodeId", "id")
        .attribute<&CXML_HARTSequence::m_sequenceName>("sequenceName", "string")
        .attribute<&CXML_HARTSequence::m_sequenceComment>("sequenceComment", "string")
        .children<&CXML_HARTSequence::m_CommandSequence>("CommandSequence")
        .build();
    return layout;
}

}  // namespace PandevCommand
