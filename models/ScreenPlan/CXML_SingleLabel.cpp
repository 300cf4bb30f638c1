/*
 * Supplies the layout for XML and the member table for late binding of a label that stands alone,
 * with its own position. Both tables are built on first use and then shared.
 */
#include "ScreenPlan/CXML_SingleLabel.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_SingleLabel::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_SingleLabel>()
        .attribute<&CXML_SingleLabel::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_SingleLabel::m_name>("name", "string")
        .attribute<&CXML_SingleLabel::m_text>("text", "string")
        .children<&CXML_SingleLabel::m_Proportions>("Proportions")
        .build();
    return layout;
}

const com::DispatchTable& CXML_SingleLabel::dispatchTable() const
{
    // Function-local statics are initialised once, even when threads make the first call together,
    // and the returned reference stays valid after the label is gone.
    static const com::DispatchTable table = detail::MemberTable<CXML_SingleLabel>()
        .attribute<&CXML_SingleLabel::m_nodeId>("nodeId")
        .attribute<&CXML_SingleLabel::m_name>("name")
        .attribute<&CXML_SingleLabel::m_text>("text")
        .single<&CXML_SingleLabel::m_Proportions>("Proportions")
        .build();
    return table;
}

}  // namespace ScreenPlan
