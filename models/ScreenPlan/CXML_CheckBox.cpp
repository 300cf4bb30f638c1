/*
 * Gives a check box its XML layout and its dispatch table. Both are function statics, so the
 * language builds each of them once even if several threads make the first call together. A check
 * box has one kind of child, Proportions, seen as a single object on the dispatch side.
 */
#include "ScreenPlan/CXML_CheckBox.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_CheckBox::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_CheckBox>()
        .attribute<&CXML_CheckBox::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_CheckBox::m_name>("name", "string")
        .attribute<&CXML_CheckBox::m_text>("text", "string")
        .children<&CXML_CheckBox::m_Proportions>("Proportions")
        .build();
    return layout;
}

const com::DispatchTable& CXML_CheckBox::dispatchTable() const
{
    static const com::DispatchTable table = detail::MemberTable<CXML_CheckBox>()
        .attribute<&CXML_CheckBox::m_nodeId>("nodeId")
        .attribute<&CXML_CheckBox::m_name>("name")
        .attribute<&CXML_CheckBox::m_text>("text")
        .single<&CXML_CheckBox::m_Proportions>("Proportions")
        .build();
    return table;
}

}  // namespace ScreenPlan
