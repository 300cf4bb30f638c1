#pragma once

#include <string>
#include <string_view>

namespace PandevDtm {

// Live-instance counts per class name on this thread, reported to the debugger output as
// "PD MemoryCount <class> Initialized : <n>" and "PD MemoryCount <class> Terminated : <n>".
// Raises the class's count and writes its line; answers the new count.
long MemoryCountInitialized(std::string_view className);
// Lowers the class's count and writes its line; answers the new count.
long MemoryCountTerminated(std::string_view className);
// The class's current count on this thread.
long MemoryCount(std::string_view className);

// A member that counts its owner: construction (and copying) counts one instance up,
// destruction counts it down.
class InstanceCount {
public:
    explicit InstanceCount(std::string_view className);
    InstanceCount(const InstanceCount& other);
    InstanceCount& operator=(const InstanceCount&) { return *this; }
    ~InstanceCount();

private:
    const std::string* className_; // the key in the thread's count table, which lives as long as the thread
};

} // namespace PandevDtm
