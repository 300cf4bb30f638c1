#pragma once

#include <cstdint>

namespace PandevCommand {

// The severity of a response code ("error", "warning", "ok").
enum Fdt_responseCodeType : int32_t {
    fdt_responseCodeType_Ndef = 0,
    fdt_error = 1,
    fdt_warning = 2,
    fdt_ok = 3,
};

}  // namespace PandevCommand
