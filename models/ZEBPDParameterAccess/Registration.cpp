#include "ZEBPDParameterAccess/Registration.h"

#include "ZEBPDParameterAccess/CXMLLoad.h"

namespace ZEBPDParameterAccess {

void registerClasses(com::ClassRegistry& registry)
{
    registry.add("ZEBPDParameterAccess.CXMLLoad", "", [] { return std::make_shared<CXMLLoad>(); });
    registry.add("ZEBPDParameterAccess.CXML_Access", "", [] { return std::make_shared<CXML_Access>(); });
    registry.add("ZEBPDParameterAccess.CXML_Parameter", "", [] { return std::make_shared<CXML_Parameter>(); });
}

}  // namespace ZEBPDParameterAccess
