#pragma once
// The English keywords the command definition editor shows for three enumerated attributes of a
// command definition document: a parameter's data type, a command's type and a response code's
// type. Every field and grid of the editor that shows or stores one goes through these maps. The
// keywords are the FDT data-type names and are never localised.

#include "PandevCommand/Fdt_commandType.h"
#include "PandevCommand/Fdt_dataType.h"
#include "PandevCommand/Fdt_responseCodeType.h"

#include <string>
#include <string_view>

namespace FrameSmith {

// Trimmed: a keyword of the table in its exact case gives its type, the empty text 0, any other
// text (a keyword in other case, "byte", a HART table name) 1, byte.
PandevCommand::Fdt_dataType DataTypeFromKeyword(std::string_view text);
// 0 gives "", 2 to 19 their keyword, every other value "byte".
std::string DataTypeKeyword(PandevCommand::Fdt_dataType value);

// Exact, untrimmed: "read" 1, "write" 2, "action" 3, anything else 0; and back, 0 as "".
PandevCommand::Fdt_commandType CommandTypeFromKeyword(std::string_view text);
std::string CommandTypeKeyword(PandevCommand::Fdt_commandType value);

// Exact, untrimmed: "error" 1, "warning" 2, "ok" 3, anything else 0; and back, 0 as "".
PandevCommand::Fdt_responseCodeType ResponseCodeTypeFromKeyword(std::string_view text);
std::string ResponseCodeTypeKeyword(PandevCommand::Fdt_responseCodeType value);

} // namespace FrameSmith
