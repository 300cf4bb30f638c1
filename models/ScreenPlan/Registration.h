#pragma once

#include "com/ClassRegistry.h"

namespace ScreenPlan {

// Registers "ScreenPlan.CXMLLoad" and every element class by ProgID.
void registerClasses(com::ClassRegistry& registry);

}  // namespace ScreenPlan
