#pragma once

#include "com/ClassRegistry.h"

namespace PandevControls {

// Registers the pages of the library under their ProgIDs ("PandevControls.<page>"), through
// which the frame creates the page of a DTM function. A host registers the DTM's libraries too.
void registerClasses(com::ClassRegistry& registry);

} // namespace PandevControls
