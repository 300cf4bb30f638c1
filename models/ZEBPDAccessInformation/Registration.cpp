#include "ZEBPDAccessInformation/Registration.h"

#include "ZEBPDAccessInformation/CXMLLoad.h"

namespace ZEBPDAccessInformation {

void registerClasses(com::ClassRegistry& registry)
{
    registry.add("ZEBPDAccessInformation.CXMLLoad", "", [] { return std::make_shared<CXMLLoad>(); });
    registry.add("ZEBPDAccessInformation.CXML_Information", "", [] { return std::make_shared<CXML_Information>(); });
    registry.add("ZEBPDAccessInformation.CXML_Parameter", "", [] { return std::make_shared<CXML_Parameter>(); });
    registry.add("ZEBPDAccessInformation.CXML_DevFunction", "", [] { return std::make_shared<CXML_DevFunction>(); });
}

}  // namespace ZEBPDAccessInformation
