#pragma once
// What pages make of a typed value: the filters that turn what a user typed into a valid value
// text for a variable's data type, the name of a data type, the display text of a parameter, the
// placeholders pages show instead of values, and the sort of parameter names. Each is a free
// function without state.

#include "core/device/ValueOrigin.h"
#include "fdt/Fdt_dataType.h"

#include "PandevTables/TableEntry.h"

#include "com/Collection.h"
#include "com/Date.h"
#include "com/Variant.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fdt {
class DtmVariable;
}
namespace PandevTables {
class Server;
}
namespace ZEBPDAccessInformation {
class CXML_Parameter;
}
namespace ZEBPDParameterAccess {
class CXML_Parameter;
}

namespace controls {

// "byte", "float", "unsigned", "ascii", "packedAscii", "hexString", "date", "time" for the type of
// the variable's value; "-" for any other.
std::string DataTypeName(const std::shared_ptr<fdt::DtmVariable>& variable);
std::string DataTypeName(fdt::Fdt_dataType dataType);

// The value's characters in upper case, only 0-9 and A-F kept: "1a-2F g" gives "1A2F".
std::string HexDigitsOnly(const com::Variant& value);
// A whole number 0 to 255: a number rounded (halves to even), a text by its leading number and
// truncated. A number beyond 32 bits gives the empty text.
std::string ByteValueText(const com::Variant& value);
// A whole number 0 to 4294967295, rounded (halves to even); with an exponent form when the input
// was written with one ("1e3" gives "1.e+3"); "0" when the value cannot be read.
std::string UnsignedValueText(const com::Variant& value);
// A number whose magnitude lies between the smallest and the largest single-precision one, or 0;
// with an exponent form when the input was written with one. A value beyond the double range
// raises to the caller.
std::string FloatValueText(const com::Variant& value);
// The value's characters in upper case, only the codes 32 to 95 kept (HART packed ASCII).
com::Variant PrintableUpperText(const com::Variant& value);
// The filter of the data type applied to an edited value: packed ASCII and hex string through the
// functions above; numbers and other types as typed (a number is read or refused at the write).
com::Variant FilterValueText(fdt::Fdt_dataType dataType, const com::Variant& value);

// The number a user typed into a field, as the user means it: blanks around it, a sign, digits
// with at most one decimal separator (the user's), an exponent with "e" or "E". Nothing for any
// other text, also for texts the platform's numbers read otherwise ("7,5" with its comma as a
// thousands separator, "&H10", "1D3"): a typed text is never turned into another number. A number
// beyond the double range gives an infinity, or the smallest double, of its sign.
std::optional<double> TypedNumber(std::string_view text);

// What a text typed or picked for a field of a data type stands for, or why it stands for none.
struct TypedValue {
    // The number for the number types; the text itself for the others.
    com::Variant value;
    // Why the text is no value of the field (empty when it is one), without the field's name.
    std::string refusal;
    explicit operator bool() const { return refusal.empty(); }
};
// A byte, an unsigned, an integer, an enumerator or an index takes a whole number of its range
// (byteLength bytes; 0 for the type's own size); a float a number that a single-precision float
// holds; a double any finite number; a date a date text whose date a HART date field holds (a
// placeholder passes as no value). Every other type takes its text as typed.
TypedValue ValueOfTypedText(fdt::Fdt_dataType dataType, std::string_view text, int32_t byteLength = 0);
// A whole number from least to largest that a user typed into a field whose range is its own (a
// command number, a byte count, an option of a program): read as TypedNumber reads it.
TypedValue ValueOfTypedWholeNumber(std::string_view text, double least, double largest);
// Why a date a user entered cannot go into a HART date field (the years 1900 to 2155, also
// 1899-12-30, which a date read from a device uses for bytes that are no date); empty when it can.
std::string EnteredDateRefusal(const com::Date& date);
// The same for 1899-12-30 alone: the one date outside the HART years that the data set and the
// packers take (as a device's bytes that are no date); every other one they refuse, naming it.
std::string DayBefore1900Refusal(const com::Date& date);

// What a field shows of the parameter's value of that origin: its placeholder ("-/-", ">>>",
// "<<<"), else the trimmed value, or its code-table text when it has a table code.
com::Variant ParameterDisplayText(ZEBPDParameterAccess::CXML_Parameter& parameter, PandevTables::Server& server,
                                  const PandevDtm::ValueOrigin& origin);
// The code a shown table text stands for: the held code when the text is what that code shows (a
// text several codes share, or the code itself for a code the table lacks, also as the "-/-" an
// earlier view showed for it), else the first entry with the text; nothing when none has it.
std::optional<int32_t> CodeOfText(const PandevTables::TableEntries& table, const std::string& text,
                                  std::optional<int32_t> held);
// What a code shows in a list of the table's texts: its entry's text, the code itself without one.
std::string TextOfCode(const PandevTables::TableEntries& table, int32_t code);

// The first parameter whose name equals the name exactly; nothing when none does.
std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter> FindParameterByName(
    const std::string& name, const com::Collection<std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>>& parameters);

// ">>>", "<<<" and "-/-" exactly. What a value of the data set shows, these placeholders
// included, comes from the one way of showing a value: PandevDtm::ShownValueText
// (core/device/ShownValue.h), which takes the value and its origin.
bool IsPlaceholderText(const std::string& text);

// Sorts the elements first..last ascending in place, numbers by value and texts by their
// characters; two elements that cannot be compared end the sort of their range, and the ranges
// sorted before stay sorted.
void QuickSortVariants(std::vector<com::Variant>& values, int32_t first, int32_t last);

} // namespace controls
