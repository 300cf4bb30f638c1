/*
 * Describes how a step's members map to XML: six attributes and two possible child elements.
 */
#include "WireLog/CXML_GenericTrace.h"

#include "common/LayoutBuilder.h"

namespace WireLog {

const models::ElementLayout& CXML_GenericTrace::layout() const {
    // The attributes are written in the order listed, which the expected texts of CXML_TraceTest
    // compare literally. The result is the only boolean and appears as "1" or "0".
    static const models::ElementLayout layout =
        models::LayoutBuilder<CXML_GenericTrace>()
            .children<&CXML_GenericTrace::m_beginTrace>("beginTrace")
            .attribute<&CXML_GenericTrace::m_publisherInvokeId>("publisherInvokeId", "string")
            .attribute<&CXML_GenericTrace::m_subscriberInvokeId>("subscriberInvokeId", "string")
            .attribute<&CXML_GenericTrace::m_description>("description", "string")
            .attribute<&CXML_GenericTrace::m_commReff>("commReff", "string")
            .attribute<&CXML_GenericTrace::m_result>("result", "boolean")
            .attribute<&CXML_GenericTrace::m_errorDescription>("errorDescription", "string")
            .children<&CXML_GenericTrace::m_endTrace>("endTrace")
            .build();
    return layout;
}

} // namespace WireLog
