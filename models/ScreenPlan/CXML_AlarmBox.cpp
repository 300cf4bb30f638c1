/*
 * Ties the fields of an alarm box to their XML names and to the names used for dispatch. Both
 * tables are built on first use and then shared by all alarm boxes, since their entries point at
 * members, not at one object. A new field needs an entry in each to be seen on both sides.
 */
#include "ScreenPlan/CXML_AlarmBox.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_AlarmBox::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_AlarmBox>()
        .attribute<&CXML_AlarmBox::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_AlarmBox::m_name>("name", "string")
        .attribute<&CXML_AlarmBox::m_text>("text", "string")
        .children<&CXML_AlarmBox::m_Comment>("Comment")
        .children<&CXML_AlarmBox::m_Proportions>("Proportions")
        .build();
    return layout;
}

const com::DispatchTable& CXML_AlarmBox::dispatchTable() const
{
    static const com::DispatchTable table = detail::MemberTable<CXML_AlarmBox>()
        .attribute<&CXML_AlarmBox::m_nodeId>("nodeId")
        .attribute<&CXML_AlarmBox::m_name>("name")
        .attribute<&CXML_AlarmBox::m_text>("text")
        .single<&CXML_AlarmBox::m_Comment>("Comment")
        .single<&CXML_AlarmBox::m_Proportions>("Proportions")
        .build();
    return table;
}

}  // namespace ScreenPlan
