/*
 * Registers one factory under three names; each call of it makes a new StreamHelper.
 */
#include "StreamPort/Registration.h"

#include "StreamPort/StreamHelper.h"

namespace StreamPort {

void registerClasses(com::ClassRegistry& registry) {
    const auto factory = [] { return std::make_shared<StreamHelper>(); };
    registry.add("ISTREAMPORTLib.StreamHelper.1", {}, factory);
    registry.add("ISTREAMPORTLib.StreamHelper", {}, factory);
    // Only this entry carries the class id.
    registry.add(StreamHelper::ProgId, StreamHelper::ClassId, factory);
}

} // namespace StreamPort
