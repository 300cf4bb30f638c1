#pragma once

#include "com/ClassRegistry.h"

namespace AlertSmith {

// Registers the status text editor under its ProgID ("AlertSmith.AlertSmithCtl"), through which
// the frame creates the page of DTM function 122.
void registerClasses(com::ClassRegistry& registry);

} // namespace AlertSmith
