#pragma once

#include "fdt/Fdt_dataType.h"

namespace ZEBPDAccessInformation {

// The FDT data type of a variable, with the numbers and texts of the FDT data-type objects,
// so values pass between variables and access information unconverted.
using Fdt_dataType = fdt::Fdt_dataType;

}  // namespace ZEBPDAccessInformation
