/*
 * Fills the class registry it is given with one factory for each class, keyed by program id and
 * class id. Nothing is created during registration: each lambda makes its object only when it is
 * called, and the lambdas capture nothing, so they depend on no local state.
 */
#include "core/dtm/Registration.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/HARTChannel.h"
#include "core/dtm/Main.h"
#include "core/dtm/TypeManager.h"
#include "core/parameters/ParameterManager.h"
#include "core/parameters/SingleDataAccess.h"

namespace PandevDtm {

void registerClasses(com::ClassRegistry& registry) {
    registry.add(Main::ProgId, Main::ClassId, [] { return Main::Create(); });
    // This class passes an empty class id, so the program id is its only key here.
    registry.add(HARTChannel::kProgId, "", [] { return std::make_shared<HARTChannel>(); });
    registry.add(FunctionManager::ProgId, FunctionManager::ClassId, [] { return std::make_shared<FunctionManager>(); });
    registry.add(ParameterManager::ProgId, ParameterManager::ClassId,
                 [] { return std::make_shared<ParameterManager>(); });
    registry.add(ParameterListManager::kProgId, ParameterListManager::kClassId,
                 [] { return std::make_shared<ParameterListManager>(); });
    registry.add(TypeManager::ProgId, TypeManager::ClassId, [] { return std::make_shared<TypeManager>(); });
    registry.add(SingleDataAccess::ProgId, SingleDataAccess::ClassId,
                 [] { return std::make_shared<SingleDataAccess>(); });
}

} // namespace PandevDtm
