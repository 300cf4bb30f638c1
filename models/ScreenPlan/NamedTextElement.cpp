/*
 * Serves the elements that consist of a node id, a name and a text with one pair of static tables.
 * CXML_Label and CXML_TextBox add no members, so the tables built over this base class fit them
 * unchanged.
 */
#include "ScreenPlan/NamedTextElement.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& NamedTextElement::layout() const
{
    // No tag name appears here; the parent's layout gives it, as CXML_Parameter does with "Label"
    // and "TextBox".
    static const models::ElementLayout layout = models::LayoutBuilder<NamedTextElement>()
        .attribute<&NamedTextElement::m_nodeId>("fdt:nodeId", "id")
        .attribute<&NamedTextElement::m_name>("name", "string")
        .attribute<&NamedTextElement::m_text>("text", "string")
        .build();
    return layout;
}

const com::DispatchTable& NamedTextElement::dispatchTable() const
{
    static const com::DispatchTable table = detail::MemberTable<NamedTextElement>()
        .attribute<&NamedTextElement::m_nodeId>("nodeId")
        .attribute<&NamedTextElement::m_name>("name")
        .attribute<&NamedTextElement::m_text>("text")
        .build();
    return table;
}

}  // namespace ScreenPlan
