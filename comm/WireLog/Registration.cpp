/*
 * Enters the file-writing tracer in a class registry under its ProgId.
 */
#include "WireLog/Registration.h"

#include "WireLog/CXML_Trace.h"

namespace WireLog {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(CXML_Trace::ProgId, "", [] { return std::make_shared<CXML_Trace>(); });
}

} // namespace WireLog
