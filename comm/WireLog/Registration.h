#pragma once

#include "com/ClassRegistry.h"

namespace WireLog {

// Registers "WireLog.CXML_Trace".
void registerClasses(com::ClassRegistry& registry);

} // namespace WireLog
