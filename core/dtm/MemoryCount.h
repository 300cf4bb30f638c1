#pragma once

#include <string_view>

namespace PandevDtm {

// The DTM's debugger lines about live instances, over the counts of com::InstanceCount:
// "PD MemoryCount <class> Initialized : <n>" and "PD MemoryCount <class> Terminated : <n>".
// Each counts one instance of the class up or down, writes its line and answers the new count.
// A class whose line has always read otherwise passes its own state text.
inline constexpr std::string_view kInitializedText = " Initialized : ";
long MemoryCountInitialized(std::string_view className, std::string_view stateText = kInitializedText);
long MemoryCountTerminated(std::string_view className);

} // namespace PandevDtm
