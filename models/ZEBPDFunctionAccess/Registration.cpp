#include "ZEBPDFunctionAccess/Registration.h"

#include "ZEBPDFunctionAccess/CXMLLoad.h"

namespace ZEBPDFunctionAccess {

void registerClasses(com::ClassRegistry& registry)
{
    registry.add("ZEBPDFunctionAccess.CXMLLoad", "", [] { return std::make_shared<CXMLLoad>(); });
    registry.add("ZEBPDFunctionAccess.CXML_Values", "", [] { return std::make_shared<CXML_Values>(); });
    registry.add("ZEBPDFunctionAccess.CXML_DevFunction", "", [] { return std::make_shared<CXML_DevFunction>(); });
}

}  // namespace ZEBPDFunctionAccess
