/*
 * Ties the three text members of a step's beginning to their XML attribute names.
 */
#include "WireLog/CXML_BeginTrace.h"

#include "common/LayoutBuilder.h"

namespace WireLog {

const models::ElementLayout& CXML_BeginTrace::layout() const {
    // Built on the first call and shared by every instance: it holds member pointers, not values,
    // and the static keeps the returned reference valid.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_BeginTrace>()
                                                    .attribute<&CXML_BeginTrace::m_timeStamp>("timeStamp", "string")
                                                    .attribute<&CXML_BeginTrace::m_senderId>("senderId", "string")
                                                    .attribute<&CXML_BeginTrace::m_frame>("frame", "string")
                                                    .build();
    return layout;
}

} // namespace WireLog
