#pragma once
// The stateless helpers through which the DTM creates, reads, writes and compares its variables.
// The kind of value object always follows the variable's own data type:
//   fdt_byte, fdt_float, fdt_unsigned      NumberData   read as a double
//   fdt_ascii, fdt_packedAscii             StringData   read as a text
//   fdt_hexString                          BinaryData   read as a byte array
//   fdt_date, fdt_time                     TimeData     read as a date
//                                          StringData   "-/-": never read, read as that text
//   any other type                         none         read as Empty
// Failures (a variable without its value parts, a conversion that fails) raise com::Error to the
// caller, except where a function says otherwise.

#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"

#include "com/Variant.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace PandevDtm {

// True for "RESPONSE_COM", "RESPONSE_BYTE0" and "RESPONSE_BYTE1" (case-sensitive).
bool IsResponseVariable(std::string_view name);

// A new variable with both access flags set and the value object of its data type. Without a
// value: 0, "-/-", one zero byte, today's date or the current time of day. fdt_byte takes a
// value that is not numeric as 0; fdt_float and fdt_unsigned raise on it; fdt_date and fdt_time
// take today's date when the value is no date, and hold "-/-" as the mark of a value never read.
// fdt_hexString takes byte arrays only.
std::shared_ptr<fdt::DtmVariable> CreateVariable(std::string name, fdt::Fdt_dataType dataType,
                                                 const std::optional<com::Variant>& value = std::nullopt);

// A variable of the data set that holds no reading yet: as CreateVariable without a value, except
// that a date or a time holds "-/-" rather than today's date or the time of day, which would be
// shown, compared and written as if the device had given them.
std::shared_ptr<fdt::DtmVariable> CreateUnreadVariable(std::string name, fdt::Fdt_dataType dataType);

// The value GetVariableValue reads from what CreateUnreadVariable makes of the data type, made
// without that variable.
com::Variant UnreadValue(fdt::Fdt_dataType dataType);

// Whether the variant holds exactly what CreateUnreadVariable gives its data type, in a value
// object nobody else holds: a variable made again from its definition would be the same.
bool HoldsUnreadAsCreated(const fdt::Variant& variant);

// True for a date or time variable that holds "-/-", a value never read.
bool HoldsNoTime(const std::shared_ptr<fdt::DtmVariable>& variable);

// True for a variable that holds "-/-", the mark of a value never read nor entered: a date or a
// time as HoldsNoTime, or a text (plain or packed) whose text is that mark.
bool HoldsNoValue(const std::shared_ptr<fdt::DtmVariable>& variable);

// True for a variable that holds what a data set never read holds for its type: "-/-" or no text,
// a date or time never read, a number 0, a byte 0 or -1 (the coded byte no table names), no bytes.
// A document that carries no origins cannot tell such a value from one someone meant.
bool HoldsMarkOfNoValue(const std::shared_ptr<fdt::DtmVariable>& variable);

// True for a variable that holds a mark this DTM hands out in the place of a value it holds none
// of: "-/-" for a text, a date or time never read, and for other types as HoldsMarkOfNoValue. A
// blank text is a value: this DTM never hands it as a mark.
bool HoldsHandedMark(const std::shared_ptr<fdt::DtmVariable>& variable);

// Gives the variable's variant the value object CreateVariable would make for its data type and
// the value, with the same conversions; a number object held already takes the number in place.
// A failed conversion raises and keeps the old value object.
void ResetVariableValue(const std::shared_ptr<fdt::DtmVariable>& variable,
                        const std::optional<com::Variant>& value = std::nullopt);

// The data type held by the variable's variant.
fdt::Fdt_dataType GetVariableDataType(const std::shared_ptr<fdt::DtmVariable>& variable);

com::Variant GetVariableValue(const std::shared_ptr<fdt::DtmVariable>& variable);
// As GetVariableValue, with texts less their trailing blanks (the field's padding; leading blanks
// are the device's) and an empty byte array read as "".
com::Variant GetVariableValueTrimmed(const std::shared_ptr<fdt::DtmVariable>& variable);

// Replaces the value object by a new one holding the converted value (texts less their trailing
// blanks); nothing changes for a data type without a value object. A date or time given "-/-"
// holds no value again. A failed conversion raises and keeps the old value object.
void SetVariableValue(const std::shared_ptr<fdt::DtmVariable>& variable, const com::Variant& value);

// Compares two values under a data type: byte arrays bytewise (a text as its UTF-16 bytes);
// fdt_double and fdt_float within 0.01 percent of the second value (exactly when it is 0);
// texts less their trailing blanks, case-sensitive; fdt_byte, fdt_int and fdt_unsigned as whole
// numbers (halves to even, any size); other types as the values are. Any failure gives false.
bool ValuesEqual(const com::Variant& value1, const com::Variant& value2, fdt::Fdt_dataType dataType);

// Same name (case-sensitive), same data type and equal values of the same kind (texts less their
// trailing blanks).
bool VariablesEqual(const std::shared_ptr<fdt::DtmVariable>& variable1,
                    const std::shared_ptr<fdt::DtmVariable>& variable2);

// The variables document with node id "REQUIRED" and no variables; "" when it cannot be written.
std::string EmptyVariablesDocument();

} // namespace PandevDtm
