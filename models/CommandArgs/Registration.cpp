/*
 * Links each ProgID to a factory that makes a new, default-constructed object on each call, so the
 * loader and the elements can be created by name. A further element class needs its own line here
 * and in the registration test.
 */
#include "CommandArgs/Registration.h"

#include "CommandArgs/CXMLLoad.h"

namespace CommandArgs {

void registerClasses(com::ClassRegistry& registry)
{
    registry.add("CommandArgs.CXMLLoad", "", [] { return std::make_shared<CXMLLoad>(); });
    registry.add("CommandArgs.CXML_Parameters", "", [] { return std::make_shared<CXML_Parameters>(); });
    registry.add("CommandArgs.CXML_Parameter", "", [] { return std::make_shared<CXML_Parameter>(); });
    registry.add("CommandArgs.CXML_Commands", "", [] { return std::make_shared<CXML_Commands>(); });
    registry.add("CommandArgs.CXML_Response", "", [] { return std::make_shared<CXML_Response>(); });
    registry.add("CommandArgs.CXML_Functions", "", [] { return std::make_shared<CXML_Functions>(); });
}

}  // namespace CommandArgs
