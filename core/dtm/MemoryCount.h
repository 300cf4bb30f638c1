#pragma once

#include <string_view>

namespace PandevDtm {

// The DTM's debugger lines about live instances, over the counts of com::InstanceCount:
// "PD MemoryCount <class> Initialized : <n>" and "PD MemoryCount <class> Terminated : <n>".
// Each counts one instance of the class up or down, writes its line and answers the new count.
long MemoryCountInitialized(std::string_view className);
long MemoryCountTerminated(std::string_view className);

} // namespace PandevDtm
