/*
 * Lets callers create the loader and the element classes by their ProgID text: each name is bound
 * to a factory that makes a new, default-constructed object on every call.
 */
#include "PandevCommand/Registration.h"

#include "PandevCommand/CXMLLoad.h"

namespace PandevCommand {

void registerClasses(com::ClassRegistry& registry)
{
    // The names are plain text, so a misspelt one compiles and shows up only when it is asked for.
    // A new class needs its line here and a matching check in the ProgID test.
    registry.add("PandevCommand.CXMLLoad", "", [] { return std::make_shared<CXMLLoad>(); });
    registry.add("PandevCommand.CXML_FDT", "", [] { return std::make_shared<CXML_FDT>(); });
    registry.add("PandevCommand.CXML_HARTCommand", "", [] { return std::make_shared<CXML_HARTCommand>(); });
    registry.add("PandevCommand.CXML_Request", "", [] { return std::make_shared<CXML_Request>(); });
    registry.add("PandevCommand.CXML_Response", "", [] { return std::make_shared<CXML_Response>(); });
    registry.add("PandevCommand.CXML_ParameterName", "", [] { return std::make_shared<CXML_ParameterName>(); });
    registry.add("PandevCommand.CXML_CmdResponseCode", "", [] { return std::make_shared<CXML_CmdResponseCode>(); });
    registry.add("PandevCommand.CXML_CmdParameter", "", [] { return std::make_shared<CXML_CmdParameter>(); });
    registry.add("PandevCommand.CXML_HARTSequence", "", [] { return std::make_shared<CXML_HARTSequence>(); });
    registry.add("PandevCommand.CXML_CommandSequence", "", [] { return std::make_shared<CXML_CommandSequence>(); });
}

}  // namespace PandevCommand
