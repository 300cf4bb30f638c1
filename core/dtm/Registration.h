#pragma once

#include "com/ClassRegistry.h"

namespace PandevDtm {

// Registers the DTM object "PandevDtm.Main" and the objects it creates ("PandevDtm.FunctionManager",
// "PandevDtm.ParameterManager", "PandevDtm.TypeManager", "PandevDtm.SingleDataAccess") with their
// class ids. A host registers the kernel, the communication library and the stream library too.
void registerClasses(com::ClassRegistry& registry);

} // namespace PandevDtm
