#pragma once
// Where a value of the data set came from. Only a value read from the device or entered by
// someone (a user, the frame's documents, a default-parameters document, a template) may go to
// the device; the DTM's own placeholders (0, "-/-", no date) are neither, and a write that would
// carry one is left out or refused.

#include "fdt/Fdt_dataType.h"

#include <cstdint>

namespace PandevDtm {

struct ValueOrigin {
    enum Kind : uint8_t { None, Read, Entered };
    Kind kind = None;
    // The data type and size the definitions gave the variable when the value came: a value
    // stored under others is no value of the variable as the definitions now describe it.
    fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
    int32_t size = 0;

    bool hasValue() const { return kind != None; }
};

} // namespace PandevDtm
