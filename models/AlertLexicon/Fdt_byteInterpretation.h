#pragma once

#include <cstdint>

namespace AlertLexicon {

// How the status bytes of a condition are read; "byteInterpretation" carries it as text.
enum Fdt_byteInterpretation : int32_t {
    fdt_byteInterpretation_Ndef = 0,
    fdt_bit = 1,
    fdt_oneByteInteger = 2,
    fdt_twoByteInteger = 3,
    fdt_fourByteInteger = 4,
    fdt_string = 5,
    fdt_float = 6,
};

}  // namespace AlertLexicon
