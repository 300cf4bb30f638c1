#pragma once

#include <cstdint>

namespace PandevCommand {

// The place of a request in its online sequence ("first", "intermediate", "last", "only").
enum Fdt_entryPoint : int32_t {
    fdt_entryPoint_Ndef = 0,
    fdt_first = 1,
    fdt_intermediate = 2,
    fdt_last = 3,
    fdt_only = 4,
};

}  // namespace PandevCommand
