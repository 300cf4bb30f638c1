/*
 * Ties the three text members of a step's end to their XML attribute names.
 */
#include "WireLog/CXML_EndTrace.h"

#include "common/LayoutBuilder.h"

namespace WireLog {

const models::ElementLayout& CXML_EndTrace::layout() const {
    // One table serves every instance, since it names members and holds no values; being static,
    // it outlives the reference returned here.
    static const models::ElementLayout layout = models::LayoutBuilder<CXML_EndTrace>()
                                                    .attribute<&CXML_EndTrace::m_timeStamp>("timeStamp", "string")
                                                    .attribute<&CXML_EndTrace::m_receiverId>("receiverId", "string")
                                                    .attribute<&CXML_EndTrace::m_frame>("frame", "string")
                                                    .build();
    return layout;
}

} // namespace WireLog
