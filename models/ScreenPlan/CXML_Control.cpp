/*
 * Binds the eight kinds of control in a container to XML and to dispatch. Each kind has its own
 * collection and its own entry, so a new kind needs a field, accessors and a line in both tables.
 * Frame is what makes the tree deep, as each frame can hold a further container.
 */
#include "ScreenPlan/CXML_Control.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_Control::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Control>()
        .attribute<&CXML_Control::m_nodeId>("fdt:nodeId", "id")
        .children<&CXML_Control::m_Button>("Button")
        .children<&CXML_Control::m_Parameter>("Parameter")
        .children<&CXML_Control::m_CheckBox>("CheckBox")
        .children<&CXML_Control::m_Slider>("Slider")
        .children<&CXML_Control::m_PictureBox>("PictureBox")
        .children<&CXML_Control::m_SingleLabel>("SingleLabel")
        .children<&CXML_Control::m_Frame>("Frame")
        .children<&CXML_Control::m_AlarmBox>("AlarmBox")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Control::dispatchTable() const
{
    // All eight kinds are lists, since a container may hold several of each; nodeId is the one
    // plain attribute.
    static const com::DispatchTable table = detail::MemberTable<CXML_Control>()
        .attribute<&CXML_Control::m_nodeId>("nodeId")
        .list<&CXML_Control::m_Button>("Button")
        .list<&CXML_Control::m_Parameter>("Parameter")
        .list<&CXML_Control::m_CheckBox>("CheckBox")
        .list<&CXML_Control::m_Slider>("Slider")
        .list<&CXML_Control::m_PictureBox>("PictureBox")
        .list<&CXML_Control::m_SingleLabel>("SingleLabel")
        .list<&CXML_Control::m_Frame>("Frame")
        .list<&CXML_Control::m_AlarmBox>("AlarmBox")
        .build();
    return table;
}

}  // namespace ScreenPlan
