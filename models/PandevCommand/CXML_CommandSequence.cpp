#include "PandevCommand/CXML_CommandSequence.h"

#include "common/LayoutBuilder.h"

namespace PandevCommand {

const models::ElementLayout& CXML_CommandSequence::layout() const
{
    // A step's number is one byte wide, unlike that of a command definition.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_CommandSequence>()
        .attribute<&CXML_CommandSequence::m_nodeId>("nodeId", "id")
        .attribute<&CXML_CommandSequence::m_commandNumber>("commandNumber", "ui1")
        .attribute<&CXML_CommandSequence::m_commandExtension>("commandExtension", "string", "0")
        .attribute<&CXML_CommandSequence::m_commandComment>("commandComment", "string")
        .build();
    return layout;
}

}  // namespace PandevCommand
