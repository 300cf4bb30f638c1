#pragma once

#include <cstdint>

namespace ScreenPlan {

// The lowest FDT user level that may open a screen, counted 1 (observer) to 4 (planning
// engineer); 0 stands for a missing or unknown text.
enum Fdt_userLevel : int32_t {
    fdt_userLevel_Ndef = 0,
    fdt_observer = 1,
    fdt_operator = 2,
    fdt_maintenance = 3,
    fdt_planningEngineer = 4,
};

}  // namespace ScreenPlan
