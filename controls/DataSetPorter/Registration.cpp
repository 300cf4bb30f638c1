/*
 * Enters the load/save control in the caller's class registry.
 */
#include "DataSetPorter/Registration.h"

#include "DataSetPorter/LoadSaveControl.h"

namespace DataSetPorter {

void registerClasses(com::ClassRegistry& registry) {
    // Passes a factory, not an instance.
    registry.add(LoadSaveControl::kProgId, LoadSaveControl::kClassId, [] { return LoadSaveControl::create(); });
}

} // namespace DataSetPorter
