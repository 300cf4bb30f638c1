#pragma once

namespace com {
class ClassRegistry;
}

namespace DialMeter {

// The gauge, created new (its InitProperties run), as a host that places it finds it.
void registerClasses(com::ClassRegistry& registry);

} // namespace DialMeter
