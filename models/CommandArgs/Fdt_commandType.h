#pragma once

#include <cstdint>

namespace CommandArgs {

// Whether a command reads a variable, writes it or both; held as its text ("read", "write",
// "readWrite").
enum Fdt_commandType : int32_t {
    fdt_commandType_Ndef = 0,
    fdt_read = 1,
    fdt_write = 2,
    fdt_readWrite = 3,
};

}  // namespace CommandArgs
