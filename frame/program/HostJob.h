#pragma once

#include "frame/channel/FaultScenario.h"

#include <optional>

namespace frame {

// What the main job and the upload subcommand are asked to do.
struct HostJob {
    // Print the DTM's trace of each step before what the frame reported of it.
    bool trace = false;
    // A fault of the device (or its channel) for the upload subcommand.
    std::optional<FaultScenario> fault;
};

} // namespace frame
