#pragma once

#include "com/ClassRegistry.h"

namespace FrameSmith {

// Registers the command definition editor under its ProgID ("FrameSmith.HARTEditControl"),
// through which the frame creates the page of DTM function 120.
void registerClasses(com::ClassRegistry& registry);

} // namespace FrameSmith
