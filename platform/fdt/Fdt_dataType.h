#pragma once
// The FDT data types of a variable, numbered as the FDT data-type library numbers them, and the
// texts under which the "fdt:dataType" attribute carries them.

#include <string_view>

namespace fdt {

enum Fdt_dataType : int {
    fdt_dataType_Ndef = 0,
    fdt_byte = 1,
    fdt_float = 2,
    fdt_double = 3,
    fdt_int = 4,
    fdt_unsigned = 5,
    fdt_enumerator = 6,
    fdt_bitEnumerator = 7,
    fdt_index = 8,
    fdt_ascii = 9,
    fdt_packedAscii = 10,
    fdt_password = 11,
    fdt_bitString = 12,
    fdt_hexString = 13,
    fdt_date = 14,
    fdt_time = 15,
    fdt_dateAndTime = 16,
    fdt_duration = 17,
    fdt_binary = 18,
    fdt_structured = 19,
    fdt_dtmSpecific = 20,
};

// "byte", "float", ... "dtmSpecific"; the empty text for fdt_dataType_Ndef and any other number.
std::string_view DataTypeToText(Fdt_dataType dataType);
// The exact (case-sensitive) inverse; fdt_dataType_Ndef for any other text, the empty one included.
Fdt_dataType DataTypeFromText(std::string_view text);
// True for the types whose values are numbers: byte, float, double, int, unsigned and the codes
// (enumerator, bit enumerator, index).
bool IsNumberDataType(Fdt_dataType dataType);

} // namespace fdt
