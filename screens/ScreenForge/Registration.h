#pragma once

#include "com/ClassRegistry.h"

namespace ScreenForge {

// Registers "ScreenForge.Layout".
void registerClasses(com::ClassRegistry& registry);

} // namespace ScreenForge
