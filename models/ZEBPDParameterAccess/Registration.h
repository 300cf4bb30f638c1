#pragma once

#include "com/ClassRegistry.h"

namespace ZEBPDParameterAccess {

// Registers "ZEBPDParameterAccess.CXMLLoad" and the element classes by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace ZEBPDParameterAccess
