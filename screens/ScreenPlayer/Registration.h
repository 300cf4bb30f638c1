#pragma once

#include "com/ClassRegistry.h"

namespace ScreenPlayer {

// Registers "ScreenPlayer.Visualization".
void registerClasses(com::ClassRegistry& registry);

} // namespace ScreenPlayer
