#pragma once
// The packing rules both request packers share (CommandGenerator for commands up to 255,
// HART7Processing for the extended commands): the zero-filled data of the request's fields in
// order, constants as their byte, and each value by the FDT data type of its field. Nothing
// here traps: a missing variable, a value that does not fit its field or a failing converter
// raises to the packer's caller.

#include "core/dtm/PandevTools.h"

#include "com/Date.h"
#include "com/Error.h"
#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plinth {
class ByteConverter;
class TimeConverter;
} // namespace plinth

namespace PandevDtm::detail {

using Bytes = std::vector<uint8_t>;

// One non-constant field of a request: the request parameter's name, data type and length, and
// the variable of that name from the values the caller collected.
struct RequestField {
    std::string_view name;
    fdt::Fdt_dataType dataType = fdt::fdt_dataType_Ndef;
    int32_t length = 0;
    const std::shared_ptr<fdt::DtmVariable>& variable;
    // The value is one the device sent: a NaN or an infinity goes back as its own bytes.
    bool sentByDevice = false;
    // The bytes the device sent a text in, when the data set kept them; nothing else.
    const Bytes* deviceBytes = nullptr;
};

// Of a collected variable holding a value the device sent, the bytes the data set kept it in
// (none kept: empty); nothing for a value someone entered.
using SentByDevice = std::function<std::optional<Bytes>(const std::shared_ptr<fdt::DtmVariable>&)>;

// The converters one packing writes through.
struct Converters {
    const plinth::ByteConverter& bytes;
    const plinth::TimeConverter& time;
};

// The error of a value that is there but does not go into its field; its text names the variable.
inline constexpr long kFieldNotPacked = 31001;

// The request data of the parameters: the sum of their lengths, zero-filled; each constant
// field holds its byte, each other field is handed to writeField(data, position, field) with
// the variable of its name. Empty without parameters.
template <class FieldWriter>
Bytes packRequest(const fdt::DtmVariableList& parameters, const fdt::DtmVariableList& variables,
                  const SentByDevice& sentByDevice, FieldWriter&& writeField);

// The field by the table of data types; a field of a type without a rule raises, naming its type,
// whatever its value.
void writeStandardField(Bytes& data, int32_t position, const RequestField& field, const Converters& converters);

// The number the variable's number object holds, read directly as the packers read numbers.
double numberOf(const std::shared_ptr<fdt::DtmVariable>& variable);

// (year - 1900) * 65536 + month * 256 + day of the variable's date; for a date that stands for
// three bytes that are no calendar date (NoCalendarDate), those bytes.
int32_t PackDate(const std::shared_ptr<fdt::DtmVariable>& variable);
// The date that stands for the three bytes of a date field that hold no calendar date (the
// number as PackDate makes it), on the day before HART's first date.
com::Date NoCalendarDate(int32_t packedDate);

// --- implementation ---

// The name, data type and length of a request parameter.
struct FieldLayout {
    const std::string& name;
    fdt::Fdt_dataType dataType;
    int32_t length;
};
FieldLayout layoutOf(const std::shared_ptr<fdt::DtmVariable>& parameter);
int32_t totalLength(const fdt::DtmVariableList& parameters);
void writeConstant(Bytes& data, int32_t position, std::string_view name);
// The collected variable of the name; raises 5 when there is none.
const std::shared_ptr<fdt::DtmVariable>& collectedVariable(const fdt::DtmVariableList& variables,
                                                           const std::string& name);

// Raises when the field's definition gives it a size its data type cannot have: its value would
// go out cut, or spread into the next field.
void refuseImpossibleSize(const FieldLayout& layout);

// Writes the field; a failure raises kFieldNotPacked naming the variable and why.
template <class FieldWriter>
void writeNamedField(Bytes& data, int32_t position, const FieldLayout& layout,
                     const std::shared_ptr<fdt::DtmVariable>& variable, const std::optional<Bytes>& sentByDevice,
                     FieldWriter& writeField) {
    const auto failure = com::trap([&] {
        refuseImpossibleSize(layout);
        writeField(data, position,
                   RequestField{layout.name, layout.dataType, layout.length, variable, sentByDevice.has_value(),
                                sentByDevice ? &*sentByDevice : nullptr});
    });
    if (failure)
        com::raise(kFieldNotPacked, "CommandGenerator", layout.name + ": " + failure->description());
}

template <class FieldWriter>
Bytes packRequest(const fdt::DtmVariableList& parameters, const fdt::DtmVariableList& variables,
                  const SentByDevice& sentByDevice, FieldWriter&& writeField) {
    Bytes data(static_cast<std::size_t>(totalLength(parameters)), 0);
    int32_t position = 0;
    for (const auto& parameter : parameters) {
        const FieldLayout layout = layoutOf(parameter);
        if (IsConstantName(layout.name)) {
            writeConstant(data, position, layout.name);
        } else {
            const auto& variable = collectedVariable(variables, layout.name);
            writeNamedField(data, position, layout, variable, sentByDevice ? sentByDevice(variable) : std::nullopt,
                            writeField);
        }
        position += layout.length;
    }
    return data;
}

} // namespace PandevDtm::detail
