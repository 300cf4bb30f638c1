#pragma once
// The audit-trail documents the DTM hands to the kernel's audit-trail sink, each with one entry.
// Whether anything is written at all is the callers' decision; these always build the document.
// Failures to fill a variable's text reach the caller; a document the converter cannot write
// is the empty text.

#include "fdt/DtmVariable.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace PandevDtm {

// The variable's value as an audit text, by its data type: numbers in the locale's number
// format, texts untrimmed, byte arrays as upper-case hexadecimal digits without leading zeros
// per byte ("0FA0" for 0, 15, 160), dates as the locale writes them; "" for any other type.
std::string DTMVariableValueString(const std::shared_ptr<fdt::DtmVariable>& variable);

// The document of one changed variable: the action text, name and descriptor of the old
// variable and the old and the new value texts, each with the variable's integer attribute when
// it is not 0.
std::string AuditTrailDocument(const std::shared_ptr<fdt::DtmVariable>& oldVariable,
                               const std::shared_ptr<fdt::DtmVariable>& newVariable, std::string_view actionText);

// The document of one event: an entry whose event description is the text alone for a negative
// command number, else "HART Command: <number> (<text>)".
std::string AuditTrailEvent(int16_t commandNumber, std::string_view text);

} // namespace PandevDtm
