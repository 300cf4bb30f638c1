#pragma once

#include "com/ClassRegistry.h"

namespace StreamPort {

// Registers "StreamPort.StreamHelper" with its class id, and the type library's names
// "ISTREAMPORTLib.StreamHelper" and "ISTREAMPORTLib.StreamHelper.1" for the same class.
void registerClasses(com::ClassRegistry& registry);

} // namespace StreamPort
