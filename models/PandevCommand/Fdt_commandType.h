#pragma once

#include <cstdint>

namespace PandevCommand {

// What a command does; held by a command definition as its text ("read", "write", "action").
enum Fdt_commandType : int32_t {
    fdt_commandType_Ndef = 0,
    fdt_read = 1,
    fdt_write = 2,
    fdt_action = 3,
};

}  // namespace PandevCommand
