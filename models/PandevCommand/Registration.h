#pragma once

#include "com/ClassRegistry.h"

namespace PandevCommand {

// Registers "PandevCommand.CXMLLoad" and the element classes by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace PandevCommand
