/*
 * Lays out a command's number, extension and parameters for XML. The same fields are then offered
 * to dispatch under plain names. The tables are shared by all commands and carry no values from
 * any one of them.
 */
#include "ScreenPlan/CXML_Commands.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_Commands::layout() const
{
    // CmdParam comes last, so the command's own attributes are handled before its parameters.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Commands>()
        .attribute<&CXML_Commands::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Commands::m_number>("number", "ui2")
        .attribute<&CXML_Commands::m_extension>("extension", "string")
        .children<&CXML_Commands::m_CmdParam>("CmdParam")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Commands::dispatchTable() const
{
    static const com::DispatchTable table = detail::MemberTable<CXML_Commands>()
        .attribute<&CXML_Commands::m_nodeId>("nodeId")
        .attribute<&CXML_Commands::m_number>("number")
        .attribute<&CXML_Commands::m_extension>("extension")
        .list<&CXML_Commands::m_CmdParam>("CmdParam")
        .build();
    return table;
}

}  // namespace ScreenPlan
