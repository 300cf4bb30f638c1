/*
 * Builds the request data of an extended command by giving the shared packRequest a callback that
 * writes a field at its position. The callback picks the writer by data type and length first and
 * by name second: two-byte unsigned fields may be command numbers or the country code, the join
 * key is copied as raw bytes, and everything else takes the standard path. The command number and
 * country code go to fixed bytes instead of the position handed in. No state is kept between
 * calls.
 */
#include "core/hart/HART7Processing.h"

#include "core/device/DTMVariableAccess.h"
#include "core/dtm/MemoryCount.h"
#include "core/hart/detail/JoinKey.h"
#include "core/hart/detail/RequestPacking.h"
#include "core/hart/detail/TraceStep.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "plinth/ByteConverter.h"
#include "plinth/TimeConverter.h"

namespace PandevDtm {

namespace {

constexpr std::string_view kHART7ProcessingClassName = "HART7Processing";

// Raises instead of writing past the end; the data is never enlarged here.
void putByte(detail::Bytes& data, std::size_t index, uint8_t value) {
    if (index >= data.size())
        com::raise(com::err::SubscriptOutOfRange, std::string(kHART7ProcessingClassName));
    data[index] = value;
}

// The country code's two letters as their decimal codes: 6869 is "D" (68) and "E" (69).
void writeCountryCode(detail::Bytes& data, const detail::RequestField& field) {
    // Splits the decimal text, not the binary value: the first two characters give byte 2 and the
    // last two give byte 3. With fewer than two digits the second part starts at 0, since the
    // unsigned size() - 2 would wrap around.
    const std::string digits = com::Trim(com::CStr(com::Variant(detail::numberOf(field.variable))));
    putByte(data, 2, com::CByte(com::Variant(digits.substr(0, 2))));
    putByte(data, 3, com::CByte(com::Variant(digits.substr(digits.size() < 2 ? 0 : digits.size() - 2))));
}

// The command-number fields of an extended request: two bytes each.
void writeExtendedNumber(detail::Bytes& data, int32_t position, const detail::RequestField& field, int16_t iExCmd,
                         const detail::Converters& converters) {
    // The number is written most significant byte first: 2, 0 is 2 * 256 + 0 = 512, and 2, 1 is
    // 513.
    if (field.name == "CMD_NUM") {
        putByte(data, 0, 2);
        putByte(data, 1, 0);
    } else if (field.name == "CMD_NUM_513") {
        putByte(data, 0, 2);
        putByte(data, 1, 1);
    } else if (field.name == "COUNTRY_CODE") {
        writeCountryCode(data, field);
    } else if (field.name == "EXTENDED_CMD_NUM") {
        // Takes the number from the caller's iExCmd; the field's own variable is not read.
        converters.time.WriteInt16(data, position, iExCmd);
    } else {
        // Any other two-byte field is an unsigned number like those of every other command.
        detail::writeStandardField(data, position, field, converters);
    }
}

// The join key: every byte it has, from the position on.
void writeKeyValue(detail::Bytes& data, int32_t position, const detail::RequestField& field) {
    const com::Variant value = GetVariableValue(field.variable);
    const auto& key = value.bytes();
    detail::RegisterKeyValue(key);
    // The sign is tested before the cast, which would turn a negative position into a huge index.
    // The whole key must fit, because the copy below checks nothing.
    if (position < 0 || static_cast<std::size_t>(position) + key.size() > data.size())
        com::raise(com::err::SubscriptOutOfRange, std::string(kHART7ProcessingClassName),
                   "The join key does not fit the request data");
    std::copy(key.begin(), key.end(), data.begin() + position);
}

} // namespace

HART7Processing::HART7Processing() { MemoryCountInitialized(kHART7ProcessingClassName); }

HART7Processing::~HART7Processing() { MemoryCountTerminated(kHART7ProcessingClassName); }

std::vector<uint8_t> HART7Processing::PackParameter(
    const fdt::DtmVariableList& Parameter, const fdt::DtmVariableList& variables, int16_t iExCmd,
    const std::function<std::optional<std::vector<uint8_t>>(const std::shared_ptr<fdt::DtmVariable>&)>&
        sentByDevice) {
    detail::traceStep(kHART7ProcessingClassName, "PackParameter", " started");
    const plinth::ByteConverter byteConverter;
    const plinth::TimeConverter timeConverter;
    const detail::Converters converters{byteConverter, timeConverter};
    auto data = detail::packRequest(
        Parameter, variables, sentByDevice, [&](detail::Bytes& bytes, int32_t position, const detail::RequestField& field) {
            // A field with one of the special names but another type or length does not get here
            // and is written as a standard field.
            if (field.dataType == fdt::fdt_unsigned && field.length == 2)
                writeExtendedNumber(bytes, position, field, iExCmd, converters);
            else if (field.dataType == fdt::fdt_hexString && field.name == detail::kKeyValue)
                writeKeyValue(bytes, position, field);
            else
                detail::writeStandardField(bytes, position, field, converters);
        });
    detail::traceStep(kHART7ProcessingClassName, "PackParameter", " ended");
    return data;
}

} // namespace PandevDtm
