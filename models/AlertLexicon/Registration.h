#pragma once

#include "com/ClassRegistry.h"

namespace AlertLexicon {

// Registers "AlertLexicon.CXMLLoad" and the element classes by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace AlertLexicon
