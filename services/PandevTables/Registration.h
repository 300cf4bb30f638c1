#pragma once

#include "com/ClassRegistry.h"

namespace PandevTables {

// Registers "PandevTables.Server" and "PandevTables.TableEntry" with their class ids.
void registerClasses(com::ClassRegistry& registry);

}  // namespace PandevTables
