/*
 * Registers the gauge with a class registry through a factory that builds and initializes each new
 * instance.
 */
#include "DialMeter/Registration.h"

#include "DialMeter/Gauge.h"

#include "com/ClassRegistry.h"

namespace DialMeter {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(Gauge::kProgId, Gauge::kClassId, [] {
        auto gauge = Gauge::create();
        gauge->InitProperties();
        return gauge;
    });
}

} // namespace DialMeter
