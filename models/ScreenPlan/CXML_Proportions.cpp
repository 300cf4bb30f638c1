/*
 * Maps the four coordinates to XML attributes and to by-name members through two static tables
 * built on first use.
 */
#include "ScreenPlan/CXML_Proportions.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_Proportions::layout() const
{
    // The order here matches the text ScreenDispatchTest expects: left, top, height, width, even
    // though that test puts the width first. Moving an entry can change the written XML.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Proportions>()
        .attribute<&CXML_Proportions::m_left>("left", "ui4")
        .attribute<&CXML_Proportions::m_top>("top", "ui4")
        .attribute<&CXML_Proportions::m_height>("height", "ui4")
        .attribute<&CXML_Proportions::m_width>("width", "ui4")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Proportions::dispatchTable() const
{
    static const com::DispatchTable table = detail::MemberTable<CXML_Proportions>()
        .attribute<&CXML_Proportions::m_left>("left")
        .attribute<&CXML_Proportions::m_top>("top")
        .attribute<&CXML_Proportions::m_height>("height")
        .attribute<&CXML_Proportions::m_width>("width")
        .build();
    return table;
}

}  // namespace ScreenPlan
