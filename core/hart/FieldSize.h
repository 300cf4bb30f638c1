#pragma once
// The sizes a field of a command definition may have by its data type, as the request packing and
// the response evaluation write and read it: a float is four bytes, a date three. A definition
// that gives a field another size would have its value cut or spread into the next field.

#include "fdt/Fdt_dataType.h"

#include <cstdint>
#include <string>

namespace PandevDtm {

// Why a field of the data type cannot have that size, as the definition's error to mend; empty
// when it can. Types without a fixed size (texts, bytes, codes) take any size.
std::string FieldSizeRefusal(fdt::Fdt_dataType dataType, int32_t size);

} // namespace PandevDtm
