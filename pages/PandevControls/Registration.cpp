/*
 * Fills a class registry with one factory per page of this library, keyed by the page class's own
 * kProgId. Nothing is built here: the registry receives small lambdas that call a page's create()
 * once somebody asks for that ProgId.
 */
#include "PandevControls/Registration.h"

#include "PandevControls/AboutControl/AboutControl.h"
#include "PandevControls/CompControl/CompControl.h"
#include "PandevControls/ConfiControl/ConfiControl.h"
#include "PandevControls/DevCommStatistics/DevCommStatistics.h"
#include "PandevControls/DiagControl/DiagControl.h"
#include "PandevControls/IdentControl/IdentControl.h"
#include "PandevControls/ListControl/ListControl.h"
#include "PandevControls/ObserveControl/ObserveControl.h"
#include "PandevControls/ParaControl/ParaControl.h"
#include "PandevControls/SimulationControl/SimulationControl.h"
#include "PandevControls/UserInterface/UserInterface.h"
#include "PandevControls/WirelessCnfgControl/WirelessCnfgControl.h"

namespace PandevControls {

// The lambdas capture nothing, so the registry may keep them after this call has returned. The ids
// are read from the page classes, so an id changed in a class header is registered under its new
// value without an edit here. A new page needs its include above and its own line here, or this
// library registers no factory for it.
void registerClasses(com::ClassRegistry& registry) {
    registry.add(AboutControl::kProgId, "", [] { return AboutControl::create(); });
    registry.add(CompControl::kProgId, "", [] { return CompControl::create(); });
    registry.add(ConfiControl::kProgId, "", [] { return ConfiControl::create(); });
    registry.add(DevCommStatistics::kProgId, "", [] { return DevCommStatistics::create(); });
    registry.add(DiagControl::kProgId, "", [] { return DiagControl::create(); });
    registry.add(IdentControl::kProgId, "", [] { return IdentControl::create(); });
    registry.add(ListControl::kProgId, "", [] { return ListControl::create(); });
    registry.add(ObserveControl::kProgId, "", [] { return ObserveControl::create(); });
    registry.add(ParaControl::kProgId, "", [] { return ParaControl::create(); });
    registry.add(SimulationControl::kProgId, "", [] { return SimulationControl::create(); });
    registry.add(UserInterface::kProgId, "", [] { return UserInterface::create(); });
    registry.add(WirelessCnfgControl::kProgId, "", [] { return WirelessCnfgControl::create(); });
}

} // namespace PandevControls
