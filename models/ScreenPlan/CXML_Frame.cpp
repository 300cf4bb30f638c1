/*
 * Sets out a frame's texts, border flag and children for XML and for dispatch. The Control child
 * closes the loop with CXML_Control, which in turn lists frames, so frames can nest. The two
 * tables are built once and used by all frames at each depth.
 */
#include "ScreenPlan/CXML_Frame.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_Frame::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Frame>()
        .attribute<&CXML_Frame::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Frame::m_name>("name", "string")
        .attribute<&CXML_Frame::m_text>("text", "string")
        .attribute<&CXML_Frame::m_border>("border", "boolean")
        .children<&CXML_Frame::m_Proportions>("Proportions")
        .children<&CXML_Frame::m_Control>("Control")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Frame::dispatchTable() const
{
    // Control is a single object here, while the frames inside it form a list.
    static const com::DispatchTable table = detail::MemberTable<CXML_Frame>()
        .attribute<&CXML_Frame::m_nodeId>("nodeId")
        .attribute<&CXML_Frame::m_name>("name")
        .attribute<&CXML_Frame::m_text>("text")
        .attribute<&CXML_Frame::m_border>("border")
        .single<&CXML_Frame::m_Proportions>("Proportions")
        .single<&CXML_Frame::m_Control>("Control")
        .build();
    return table;
}

}  // namespace ScreenPlan
