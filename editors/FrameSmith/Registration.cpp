/*
 * Adds the editor to a class registry, with a factory calling HARTEditControl::create.
 */
#include "FrameSmith/Registration.h"

#include "FrameSmith/HARTEditControl.h"

namespace FrameSmith {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(HARTEditControl::kProgId, "", [] { return HARTEditControl::create(); });
}

} // namespace FrameSmith
