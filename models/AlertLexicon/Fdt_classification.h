#pragma once

#include <cstdint>

namespace AlertLexicon {

// How grave a status condition is; "classification" carries it as text.
enum Fdt_classification : int32_t {
    fdt_classification_Ndef = 0,
    fdt_info = 1,
    fdt_warning = 2,
    fdt_error = 3,
};

}  // namespace AlertLexicon
