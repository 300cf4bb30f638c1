#pragma once

#include "com/ClassRegistry.h"

namespace ZEBPDFunctionAccess {

// Registers "ZEBPDFunctionAccess.CXMLLoad" and the element classes by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace ZEBPDFunctionAccess
