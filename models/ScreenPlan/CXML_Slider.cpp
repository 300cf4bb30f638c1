/*
 * Describes the slider for XML and for late binding in two static tables over the same members.
 * Values put by name pass through the conversion in MemberTable before they are stored.
 */
#include "ScreenPlan/CXML_Slider.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_Slider::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Slider>()
        .attribute<&CXML_Slider::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Slider::m_name>("name", "string")
        .attribute<&CXML_Slider::m_text>("text", "string")
        .attribute<&CXML_Slider::m_variable>("variable", "string")
        .attribute<&CXML_Slider::m_min>("min", "ui2")
        .attribute<&CXML_Slider::m_max>("max", "ui2")
        .children<&CXML_Slider::m_Proportions>("Proportions")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Slider::dispatchTable() const
{
    // The type of the member, not the schema type in the layout, decides the conversion. min and
    // max are 16-bit, so putting 40000 raises 6 because it exceeds 32767, and putting "many"
    // raises 13.
    static const com::DispatchTable table = detail::MemberTable<CXML_Slider>()
        .attribute<&CXML_Slider::m_nodeId>("nodeId")
        .attribute<&CXML_Slider::m_name>("name")
        .attribute<&CXML_Slider::m_text>("text")
        .attribute<&CXML_Slider::m_variable>("variable")
        .attribute<&CXML_Slider::m_min>("min")
        .attribute<&CXML_Slider::m_max>("max")
        .single<&CXML_Slider::m_Proportions>("Proportions")
        .build();
    return table;
}

}  // namespace ScreenPlan
