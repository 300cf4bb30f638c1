#pragma once

#include "com/ClassRegistry.h"

namespace PDServEntries {

// Registers "PDServEntries.CXMLLoad" and the element classes by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace PDServEntries
