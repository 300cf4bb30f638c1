/*
 * Builds the shared XML layout and by-name table of a tab, whose content hangs below it as one
 * Control.
 */
#include "ScreenPlan/CXML_TabStrip.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_TabStrip::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_TabStrip>()
        .attribute<&CXML_TabStrip::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_TabStrip::m_name>("name", "string")
        .attribute<&CXML_TabStrip::m_text>("text", "string")
        .children<&CXML_TabStrip::m_Control>("Control")
        .build();
    return layout;
}

const com::DispatchTable& CXML_TabStrip::dispatchTable() const
{
    // "Control" is a single member, so a by-name get answers the control itself and not a list
    // view. Putting a list view here raises 13, since it is not a CXML_Control.
    static const com::DispatchTable table = detail::MemberTable<CXML_TabStrip>()
        .attribute<&CXML_TabStrip::m_nodeId>("nodeId")
        .attribute<&CXML_TabStrip::m_name>("name")
        .attribute<&CXML_TabStrip::m_text>("text")
        .single<&CXML_TabStrip::m_Control>("Control")
        .build();
    return table;
}

}  // namespace ScreenPlan
