#pragma once

namespace com {
class ClassRegistry;
}

namespace plinth {

// Registers the framework's creatable classes (kernel, resource server, user-message service,
// deferred-call queue, invoke-id generator, status evaluator, communication state and its
// records) under their ProgIDs.
void registerClasses(com::ClassRegistry& registry);

} // namespace plinth
