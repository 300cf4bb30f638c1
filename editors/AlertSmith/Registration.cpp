/*
 * Adds the editor's ProgID to the registry with a factory calling AlertSmithCtl::create().
 */
#include "AlertSmith/Registration.h"

#include "AlertSmith/AlertSmithCtl.h"

namespace AlertSmith {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(AlertSmithCtl::kProgId, "", [] { return AlertSmithCtl::create(); });
}

} // namespace AlertSmith
