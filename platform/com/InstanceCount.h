#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace com {

// Live instances per class name on this thread, for classes that report their own count (the
// DTM's debugger lines about live objects read these). Every com::Object is counted without
// a name as well (Object::liveCount), so a test can tell that nothing outlived its release.
//
// As a member it counts its owner: construction (and copying) counts one instance up,
// destruction counts it down.
class InstanceCount {
public:
    explicit InstanceCount(std::string_view className);
    InstanceCount(const InstanceCount& other);
    InstanceCount& operator=(const InstanceCount&) { return *this; }
    ~InstanceCount();

    // Counts one instance of the class up or down; answers the new count.
    static long up(std::string_view className);
    static long down(std::string_view className);
    // The class's current count.
    static long of(std::string_view className);

private:
    // The class's slot in the thread's count table, which lives as long as the thread.
    std::pair<const std::string, long>* slot_;
};

} // namespace com
