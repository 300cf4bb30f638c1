#pragma once

#include "com/ClassRegistry.h"

namespace PandevComm {

// Registers "PandevComm.HARTComm" with its class id.
void registerClasses(com::ClassRegistry& registry);

} // namespace PandevComm
