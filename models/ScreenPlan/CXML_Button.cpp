/*
 * Lists the fields of a button for the XML side and for the dispatch side. The two tables use the
 * same members in the same order but differ in names, as in "fdt:nodeId" against "nodeId". Each is
 * made at the first call and reused for all buttons.
 */
#include "ScreenPlan/CXML_Button.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_Button::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Button>()
        .attribute<&CXML_Button::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Button::m_name>("name", "string")
        .attribute<&CXML_Button::m_text>("text", "string")
        .children<&CXML_Button::m_Commands>("Commands")
        .children<&CXML_Button::m_Proportions>("Proportions")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Button::dispatchTable() const
{
    // Only this table tells the Commands list from the single Proportions; the layout uses
    // children for both.
    static const com::DispatchTable table = detail::MemberTable<CXML_Button>()
        .attribute<&CXML_Button::m_nodeId>("nodeId")
        .attribute<&CXML_Button::m_name>("name")
        .attribute<&CXML_Button::m_text>("text")
        .list<&CXML_Button::m_Commands>("Commands")
        .single<&CXML_Button::m_Proportions>("Proportions")
        .build();
    return table;
}

}  // namespace ScreenPlan
