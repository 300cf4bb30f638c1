/*
 * Maps an embedded picture to XML, where its bytes are Base64 text, and to dispatch.
 */
#include "ScreenPlan/CXML_File.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

const models::ElementLayout& CXML_File::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_File>()
        .attribute<&CXML_File::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_File::m_mime_type>("mime-type", "string")
        .attribute<&CXML_File::m_data>("data", "bin.base64")
        .build();
    return layout;
}

const com::DispatchTable& CXML_File::dispatchTable() const
{
    // The XML name "mime-type" becomes "mime_type" here, since a hyphen cannot stand in a C++ name
    // and the dispatch name follows the accessor.
    static const com::DispatchTable table = detail::MemberTable<CXML_File>()
        .attribute<&CXML_File::m_nodeId>("nodeId")
        .attribute<&CXML_File::m_mime_type>("mime_type")
        .attribute<&CXML_File::m_data>("data")
        .build();
    return table;
}

}  // namespace ScreenPlan
