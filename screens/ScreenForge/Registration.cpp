/*
 * Enters the layout and the tool box into a class registry, each under its identifiers with a
 * factory for new objects.
 */
#include "ScreenForge/Registration.h"

#include "ScreenForge/Layout.h"
#include "ScreenForge/ToolBox.h"

namespace ScreenForge {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(Layout::kProgId, Layout::kClassId, [] { return Layout::create(); });
    registry.add(ToolBox::kProgId, ToolBox::kClassId, [] { return ToolBox::create(); });
}

} // namespace ScreenForge
