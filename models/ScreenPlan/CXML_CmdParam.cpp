/*
 * Names the four texts of a command parameter for XML and for dispatch. There are no children, so
 * both tables hold attributes alone. Each table is built once and returned by reference, and it
 * stays valid after the parameter object is gone.
 */
#include "ScreenPlan/CXML_CmdParam.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_CmdParam::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_CmdParam>()
        .attribute<&CXML_CmdParam::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_CmdParam::m_name>("name", "string")
        .attribute<&CXML_CmdParam::m_text>("text", "string")
        .attribute<&CXML_CmdParam::m_value>("value", "string")
        .build();
    return layout;
}

const com::DispatchTable& CXML_CmdParam::dispatchTable() const
{
    static const com::DispatchTable table = detail::MemberTable<CXML_CmdParam>()
        .attribute<&CXML_CmdParam::m_nodeId>("nodeId")
        .attribute<&CXML_CmdParam::m_name>("name")
        .attribute<&CXML_CmdParam::m_text>("text")
        .attribute<&CXML_CmdParam::m_value>("value")
        .build();
    return table;
}

}  // namespace ScreenPlan
