#pragma once
// What a value must be for the data set to take it from a user (the frame's documents, an
// import, a page): a value a stored data set could not hold, or that no HART field could carry,
// is refused where it enters, so a stored data set always opens again and a write never sends
// another value than the one the user gave.

#include "com/Date.h"
#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"

#include <memory>
#include <string>

namespace PandevDtm {

// Why the variable's value cannot enter the data set, its name first; empty when it can. A text
// with a control character that XML 1.0 cannot hold (below U+0020 other than tab, line feed and
// carriage return); a date outside the years a HART date holds. The value of a HART field that a
// document hands in (a field of fieldSize bytes; 0 for none) is no NaN or infinity, no float
// beyond single precision nor one a single holds only as zero, no fraction for a whole-number field, no whole number its bytes cannot
// carry (the mark of no value aside, unless markIsValue: its sender gives it as a value), and a text holds only characters its character set has, no
// control character among them, and no more than its field holds. A polling address lies in 0 to 63.
std::string StorableValueRefusal(const std::shared_ptr<fdt::DtmVariable>& variable, int32_t fieldSize = 0,
                                 bool markIsValue = false);

// Why a value its field carries still means nothing to this DTM (a country code that names no
// two letters), its name first; empty when it means something. StorableValueRefusal judges it last.
std::string MeaningRefusal(const std::shared_ptr<fdt::DtmVariable>& variable);

// Why the variable's value cannot be packed into a request field of that type and size, whatever
// road brought it: a fraction for a whole number, a number beyond the field's bytes, a character
// outside the field's set, a text longer than the field, and a NaN, an infinity or a number beyond
// a single (or nonzero and held by a single only as zero) unless sentByDevice (the device's own value goes back as its bytes). Empty when it can,
// or when the value is of another type than the field. The variable is not named. A write judges
// its values by ValueForField, which converts one of another type.
std::string FieldRefusal(const std::shared_ptr<fdt::DtmVariable>& variable, fdt::Fdt_dataType fieldType,
                         int32_t fieldSize, bool sentByDevice = false);

// A value handed to a write, as its field holds it.
struct FieldValue {
    // Of the field's data type, holding the value given; the variable itself when it declares the
    // field's type already. Nothing when the value was refused.
    std::shared_ptr<fdt::DtmVariable> variable;
    // Why the value cannot go into the field; the variable is not named. Empty when it can.
    std::string refusal;
};

// The variable's value as a request field of that type and size holds it, whatever road brought it
// and whatever data type the variable declares: the value is judged by what it holds (a number, a
// text, a date, bytes). A value that converts exactly to the field's type is that value (a double
// 2.5 for a float field, a whole number of any number type for a whole-number field); anything
// else is refused: no value at all, a number for a text field or a text for a number field, a
// fraction for a whole number, a number beyond the field's bytes, a control character in a text,
// a text longer than the field, and a NaN, an infinity or a number beyond a single (or nonzero
// and held by a single only as zero) unless sentByDevice (the device's own value goes back as its bytes; so do its texts). A character
// outside the field's set is the field's own packing's to name.
FieldValue ValueForField(const std::shared_ptr<fdt::DtmVariable>& variable, fdt::Fdt_dataType fieldType,
                         int32_t fieldSize, bool sentByDevice = false);

// Whether the value is a fraction given for a whole-number type: no held value equals it, whatever
// it rounds to.
bool IsFractionForWholeNumber(const com::Variant& value, fdt::Fdt_dataType type);

// Whether the value is a number other than zero given for a float that a single holds only as
// zero: no held value equals it, not even zero.
bool IsZeroOnlyAsSingle(const com::Variant& value, fdt::Fdt_dataType type);

// Why the date cannot go into a HART date field (the years 1900 to 2155); empty when it can. A
// date on the day before 1900 stands for three bytes that are no calendar date and passes.
std::string HartDateRefusal(const com::Date& date);

} // namespace PandevDtm
