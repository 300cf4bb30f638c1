/*
 * Enters the silent trace writer in a class registry under its ProgId.
 */
#include "TraceBook/Registration.h"

#include "TraceBook/CXML_Trace.h"

namespace TraceBook {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(CXML_Trace::ProgId, "", [] { return std::make_shared<CXML_Trace>(); });
}

} // namespace TraceBook
