/*
 * Makes HARTComm creatable through the class registry, with a new shared instance per creation.
 */
#include "PandevComm/Registration.h"

#include "PandevComm/HARTComm.h"

namespace PandevComm {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(HARTComm::ProgId, HARTComm::ClassId, [] { return std::make_shared<HARTComm>(); });
}

} // namespace PandevComm
