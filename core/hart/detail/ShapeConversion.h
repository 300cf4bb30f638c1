#pragma once
// A value stored under other definitions, given the data type and size the definitions now give
// it, where that changes nothing the device would be sent: a number the new type holds exactly (7
// as the float 7.0, a whole number in a wider field) or a text the new field and its character set
// hold as it is. Anything else has no value in the new shape.

#include "core/device/ValueOrigin.h"

#include "com/Variant.h"
#include "fdt/DtmVariable.h"

#include <memory>
#include <optional>

namespace PandevDtm::detail {

// The variable's value as a value of the shape to, stored as from; nothing when it is not exact.
std::optional<com::Variant> ValueInShape(const std::shared_ptr<fdt::DtmVariable>& stored, const ValueShape& from,
                                         const ValueShape& to);

} // namespace PandevDtm::detail
