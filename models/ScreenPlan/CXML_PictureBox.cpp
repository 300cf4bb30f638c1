/*
 * Gives the picture element its XML layout and its by-name member table, each built once on first
 * use and shared by the instances. The two must name the same members, or a value could be set by
 * name and not be written.
 */
#include "ScreenPlan/CXML_PictureBox.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_PictureBox::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_PictureBox>()
        .attribute<&CXML_PictureBox::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_PictureBox::m_name>("name", "string")
        .attribute<&CXML_PictureBox::m_text>("text", "string")
        .attribute<&CXML_PictureBox::m_path>("path", "string")
        .children<&CXML_PictureBox::m_Proportions>("Proportions")
        .children<&CXML_PictureBox::m_File>("File")
        .build();
    return layout;
}

const com::DispatchTable& CXML_PictureBox::dispatchTable() const
{
    // The node id is "nodeId" here but "fdt:nodeId" in the layout: late-bound callers leave out
    // the XML prefix.
    static const com::DispatchTable table = detail::MemberTable<CXML_PictureBox>()
        .attribute<&CXML_PictureBox::m_nodeId>("nodeId")
        .attribute<&CXML_PictureBox::m_name>("name")
        .attribute<&CXML_PictureBox::m_text>("text")
        .attribute<&CXML_PictureBox::m_path>("path")
        .single<&CXML_PictureBox::m_Proportions>("Proportions")
        .single<&CXML_PictureBox::m_File>("File")
        .build();
    return table;
}

}  // namespace ScreenPlan
