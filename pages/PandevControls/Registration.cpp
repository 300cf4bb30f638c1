#include "PandevControls/Registration.h"

#include "PandevControls/AboutControl/AboutControl.h"

namespace PandevControls {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(AboutControl::kProgId, "", [] { return AboutControl::create(); });
}

} // namespace PandevControls
