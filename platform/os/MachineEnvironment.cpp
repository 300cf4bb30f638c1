#include "os/MachineEnvironment.h"

#include "os/Debugger.h"
#include "os/Registry.h"

namespace os {

std::optional<std::string> MachineEnvironment::read(std::string_view name) {
    return Registry().readString(Registry::Root::LocalMachine, kKey, name);
}

bool MachineEnvironment::write(std::string_view name, std::string_view value) {
    return Registry().writeString(Registry::Root::LocalMachine, kKey, name, value, true);
}

void MachineEnvironment::broadcastChange() { Debugger::output(kBroadcastLine); }

} // namespace os
