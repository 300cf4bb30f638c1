/*
 * Enters the screen control in a class registry with a factory that returns fully built instances.
 */
#include "ScreenPlayer/Registration.h"

#include "ScreenPlayer/Visualization.h"

namespace ScreenPlayer {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(Visualization::kProgId, Visualization::kClassId, [] { return Visualization::create(); });
}

} // namespace ScreenPlayer
