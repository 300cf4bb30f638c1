#pragma once

#include "com/ClassRegistry.h"

namespace DataSetPorter {

// Registers "DataSetPorter.LoadSaveControl" with its class id.
void registerClasses(com::ClassRegistry& registry);

} // namespace DataSetPorter
