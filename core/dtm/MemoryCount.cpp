/*
 * Each public function first moves the class's count in com::InstanceCount up or down; report then
 * puts the new number into one debugger line and passes it back, so text and answer agree.
 */
#include "core/dtm/MemoryCount.h"

#include "com/InstanceCount.h"
#include "os/Debugger.h"

#include <string>

namespace PandevDtm {

namespace {

long report(std::string_view className, long count, std::string_view state) {
    std::string line = "PD MemoryCount ";
    line += className;
    line += state;
    line += std::to_string(count);
    os::Debugger::output(line);
    return count;
}

} // namespace

long MemoryCountInitialized(std::string_view className, std::string_view stateText) {
    return report(className, com::InstanceCount::up(className), stateText);
}

long MemoryCountTerminated(std::string_view className) {
    return report(className, com::InstanceCount::down(className), " Terminated : ");
}

} // namespace PandevDtm
