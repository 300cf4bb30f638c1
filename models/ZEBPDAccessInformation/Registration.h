#pragma once

#include "com/ClassRegistry.h"

namespace ZEBPDAccessInformation {

// Registers "ZEBPDAccessInformation.CXMLLoad" and the element classes by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace ZEBPDAccessInformation
