/*
 * Describes a parameter field twice: layout() ties its members to XML names and schema types, and
 * dispatchTable() ties the same members to the names late-bound callers use. Both tables are
 * static, built on the first call and shared by the instances, so they hold member pointers and no
 * field data. A new member needs an entry in both.
 */
#include "ScreenPlan/CXML_Parameter.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_Parameter::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Parameter>()
        .attribute<&CXML_Parameter::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Parameter::m_name>("name", "string")
        .attribute<&CXML_Parameter::m_text>("text", "string")
        .children<&CXML_Parameter::m_TextBox>("TextBox")
        .children<&CXML_Parameter::m_Label>("Label")
        .children<&CXML_Parameter::m_Comment>("Comment")
        .children<&CXML_Parameter::m_Proportions>("Proportions")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Parameter::dispatchTable() const
{
    // Children go in as single, so a get answers one object or nothing, and putting an object of
    // the wrong class raises 13.
    static const com::DispatchTable table = detail::MemberTable<CXML_Parameter>()
        .attribute<&CXML_Parameter::m_nodeId>("nodeId")
        .attribute<&CXML_Parameter::m_name>("name")
        .attribute<&CXML_Parameter::m_text>("text")
        .single<&CXML_Parameter::m_TextBox>("TextBox")
        .single<&CXML_Parameter::m_Label>("Label")
        .single<&CXML_Parameter::m_Comment>("Comment")
        .single<&CXML_Parameter::m_Proportions>("Proportions")
        .build();
    return table;
}

}  // namespace ScreenPlan
