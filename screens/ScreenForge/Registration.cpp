#include "ScreenForge/Registration.h"

#include "ScreenForge/Layout.h"

namespace ScreenForge {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(Layout::kProgId, Layout::kClassId, [] { return Layout::create(); });
}

} // namespace ScreenForge
