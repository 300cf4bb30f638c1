#pragma once

#include "com/ClassRegistry.h"

namespace TraceBook {

// Registers "TraceBook.CXML_Trace".
void registerClasses(com::ClassRegistry& registry);

} // namespace TraceBook
