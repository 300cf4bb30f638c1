#pragma once

#include "com/ClassRegistry.h"

namespace CommandArgs {

// Registers "CommandArgs.CXMLLoad" and the element classes by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace CommandArgs
