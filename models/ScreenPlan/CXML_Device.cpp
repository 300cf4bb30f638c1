/*
 * Describes the root element for XML and for dispatch, down to its list of applications.
 * ScreenPlanModel names this class as Root, so it stands at the top of a loaded screen
 * description. Both tables are built on the first call and then shared.
 */
#include "ScreenPlan/CXML_Device.h"

#include "ScreenPlan/detail/MemberTable.h"
#include "common/LayoutBuilder.h"

namespace ScreenPlan {

// The root's text is read and written after its applications.
const models::ElementLayout& CXML_Device::layout() const
{
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_Device>()
        .attribute<&CXML_Device::m_nodeId>("fdt:nodeId", "id")
        .attribute<&CXML_Device::m_version>("fdt:version", "string")
        .children<&CXML_Device::m_Application>("Application")
        .attribute<&CXML_Device::m_text>("text", "string")
        .build();
    return layout;
}

const com::DispatchTable& CXML_Device::dispatchTable() const
{
    // Dispatch names drop the "fdt:" prefix that the file uses for nodeId and version.
    static const com::DispatchTable table = detail::MemberTable<CXML_Device>()
        .attribute<&CXML_Device::m_nodeId>("nodeId")
        .attribute<&CXML_Device::m_version>("version")
        .list<&CXML_Device::m_Application>("Application")
        .attribute<&CXML_Device::m_text>("text")
        .build();
    return table;
}

}  // namespace ScreenPlan
