#pragma once

#include "fdt/Fdt_dataType.h"

namespace PandevCommand {

// The FDT data type of a parameter, numbered and named as the FDT data-type library has it
// ("byte" = fdt_byte = 1 ... "dtmSpecific" = fdt_dtmSpecific = 20), so values pass between
// the two unchanged.
using Fdt_dataType = fdt::Fdt_dataType;
using enum fdt::Fdt_dataType;

}  // namespace PandevCommand
