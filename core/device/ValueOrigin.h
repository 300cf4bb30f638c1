#pragma once
// Where a value of the data set came from. Only a value read from the device or entered by
// someone (a user, the frame's documents, a default-parameters document, a template) may go to
// the device; the DTM's own placeholders (0, "-/-", no date) are neither, and a write that would
// carry one is left out or refused.

#include "fdt/Fdt_dataType.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PandevDtm {

// The data type and size definitions give a value.
struct ValueShape {
    fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
    int32_t size = 0;
    friend bool operator==(const ValueShape&, const ValueShape&) = default;
};

// The shape in words a user reads: "float 4", "packed ASCII 12".
std::string ShapeText(const ValueShape& shape);

struct ValueOrigin {
    enum Kind : uint8_t { None, Read, Entered };
    Kind kind = None;
    // The data type and size the definitions gave the variable when the value came: a value
    // stored under others is no value of the variable as the definitions now describe it.
    fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
    int32_t size = 0;
    // The bytes a text read came in, as the device sent them: a text nobody entered goes back in
    // them, padding and all. Empty for any other value, and for one read before they were kept.
    std::vector<uint8_t> deviceBytes = {};

    bool hasValue() const { return kind != None; }
    ValueShape shape() const { return {dataType, size}; }
    // Whether the value is one of that shape; an origin noted without a data type or a size (no
    // definitions gave one yet) is taken as of any.
    bool fits(const ValueShape& shape) const {
        return (dataType == fdt::fdt_dataType_Ndef || dataType == shape.dataType) && (size == 0 || size == shape.size);
    }
};

} // namespace PandevDtm
