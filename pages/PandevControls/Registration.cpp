#include "PandevControls/Registration.h"

namespace PandevControls {

void registerClasses(com::ClassRegistry&) {
    // Each page joins here as it is built.
}

} // namespace PandevControls
