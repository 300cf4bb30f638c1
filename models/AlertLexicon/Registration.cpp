#include "AlertLexicon/Registration.h"

#include "AlertLexicon/CXMLLoad.h"

namespace AlertLexicon {

void registerClasses(com::ClassRegistry& registry)
{
    registry.add("AlertLexicon.CXMLLoad", "", [] { return std::make_shared<CXMLLoad>(); });
    registry.add("AlertLexicon.CXML_FDT", "", [] { return std::make_shared<CXML_FDT>(); });
    registry.add("AlertLexicon.CXML_MessageEntry", "", [] { return std::make_shared<CXML_MessageEntry>(); });
}

}  // namespace AlertLexicon
