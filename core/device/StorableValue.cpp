#include "core/device/StorableValue.h"

#include "core/device/DTMVariableAccess.h"

#include "core/hart/detail/FieldCharacterSet.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/TextEncodings.h"
#include "com/Variant.h"
#include "fdt/Fdt_dataType.h"
#include "fdt/Value.h"
#include "fdt/Variant.h"

#include <cmath>
#include <cstdio>

namespace PandevDtm {

namespace {

constexpr int kFirstHartYear = 1900;
constexpr int kLastHartYear = 2155;
constexpr int kLastPollingAddress = 63;

bool isForbiddenControl(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

std::string controlRefusal(const std::string& text) {
    for (const char c : text) {
        if (!isForbiddenControl(c))
            continue;
        char code[8];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(static_cast<unsigned char>(c)));
        return std::string("The text holds the control character ") + code + ", which a stored data set cannot hold.";
    }
    return {};
}

// A country code travels as two letters, the first two and the last two of its four digits each
// a letter's code: digits that name no two letters would reach the device as other bytes.
std::string countryCodeRefusal(const com::Variant& value) {
    long code = 0;
    if (com::trap([&] { code = com::CLng(value); }))
        return {};
    const auto letter = [](long number) { return number >= 'A' && number <= 'Z'; };
    if (code == 0 || (code >= 1000 && code <= 9999 && letter(code / 100) && letter(code % 100)))
        return {};
    return "The country code " + std::to_string(code) +
           " names no two letters: the first two and the last two of its four digits must each be the code of a "
           "letter A to Z (6869 is DE).";
}

// A number other than zero that a single holds only as zero: sent, the device would read 0. A
// subnormal single is still the number given, near enough, and zero given is zero.
bool heldAsZeroBySingle(double number) { return number != 0 && static_cast<float>(number) == 0; }

// A number no user can enter: a NaN, an infinity, a float beyond the single-precision range or
// one a single holds only as zero.
std::string numberRefusal(const com::Variant& value, fdt::Fdt_dataType type) {
    double number = 0;
    if (com::trap([&] { number = com::CDbl(value); }))
        return {};
    if (std::isnan(number))
        return "The value is not a number (NaN).";
    if (std::isinf(number))
        return std::string("The value is ") + (number < 0 ? "-" : "") + "infinity, which is no number a user can enter.";
    // The largest single written out ("3.4028235e38") lies a little above it and rounds to it: only
    // a number that rounds beyond the largest single does not fit.
    constexpr double kBeyondSingle = 0x1.ffffffp127;
    if (type == fdt::fdt_float && (std::fabs(number) >= kBeyondSingle || heldAsZeroBySingle(number)))
        return "The value " + com::CStr(value) + " does not fit a single-precision float.";
    return {};
}

// A whole number its field's bytes cannot carry: sent, it would reach the device as other bytes.
// A field wider than seven bytes holds any number a document can give.
std::string numberRangeRefusal(double number, const std::string& shown, fdt::Fdt_dataType type, int32_t size) {
    constexpr int32_t kWidest = 7;
    if (size > kWidest)
        return {};
    const bool isSigned = type == fdt::fdt_int;
    if (!isSigned && type != fdt::fdt_byte && type != fdt::fdt_unsigned && type != fdt::fdt_enumerator &&
        type != fdt::fdt_bitEnumerator && type != fdt::fdt_index)
        return {};
    const auto span = static_cast<double>(uint64_t{1} << (8 * size));
    const double lowest = isSigned ? -span / 2 : 0;
    const double highest = (isSigned ? span / 2 : span) - 1;
    if (number >= lowest && number <= highest)
        return {};
    return "The value " + shown + " does not fit its field of " + std::to_string(size) +
           (size == 1 ? " byte" : " bytes") + " (" + std::to_string(static_cast<int64_t>(lowest)) + " to " +
           std::to_string(static_cast<int64_t>(highest)) + ").";
}

std::string rangeRefusal(const std::shared_ptr<fdt::DtmVariable>& variable, fdt::Fdt_dataType type, int32_t size,
                         bool markIsValue = false) {
    double number = 0;
    if (com::trap([&] { number = com::CDbl(GetVariableValue(variable)); }) ||
        (!markIsValue && HoldsMarkOfNoValue(variable)))
        return {};
    return numberRangeRefusal(number, com::CStr(GetVariableValue(variable)), type, size);
}

bool isWholeNumberType(fdt::Fdt_dataType type) {
    return type == fdt::fdt_byte || type == fdt::fdt_unsigned || type == fdt::fdt_int || type == fdt::fdt_enumerator ||
           type == fdt::fdt_bitEnumerator || type == fdt::fdt_index;
}

// A fraction for a whole-number field: sent, it would reach the device rounded, as a value nobody gave.
std::string wholeNumberRefusal(const com::Variant& value, fdt::Fdt_dataType type) {
    if (!isWholeNumberType(type))
        return {};
    double number = 0;
    if (com::trap([&] { number = com::CDbl(value); }) || !std::isfinite(number) || number == std::trunc(number))
        return {};
    return "The value " + com::CStr(value) + " is not a whole number.";
}

// A text longer than its field: blanks beyond it are let go as the value is written; any other
// character there would be cut off. Packed ASCII holds four characters in three bytes.
std::string lengthRefusal(const std::string& text, fdt::Fdt_dataType type, int32_t size) {
    const std::string kept = com::RTrim(text);
    size_t characters = 0;
    for (size_t i = 0; i < kept.size(); i += com::utf8CharacterLength(kept, i))
        ++characters;
    const size_t room = type == fdt::fdt_packedAscii ? static_cast<size_t>(size) * 4 / 3 : static_cast<size_t>(size);
    if (characters <= room)
        return {};
    return "The text \"" + kept + "\" has " + std::to_string(characters) + " characters; its field holds " +
           std::to_string(room) + ".";
}

// A polling address outside the addresses HART gives a device.
std::string pollingAddressRefusal(const com::Variant& value) {
    double number = 0;
    if (com::trap([&] { number = com::CDbl(value); }))
        return {};
    if (number >= 0 && number <= kLastPollingAddress && number == std::trunc(number))
        return {};
    return "The polling address " + com::CStr(value) + " lies outside 0 to " + std::to_string(kLastPollingAddress) + ".";
}

// The first character of the text that the field's character set lacks: packed ASCII holds the
// codes 32 to 95 (small letters go as capitals), every other text field the printable
// characters of its own set.
std::string characterRefusal(const std::string& text, const std::string& name, fdt::Fdt_dataType type) {
    const auto set = PandevDtm::detail::characterSetOf(name);
    for (size_t i = 0; i < text.size();) {
        const size_t length = com::utf8CharacterLength(text, i);
        const std::string_view character(text.data() + i, length);
        i += length;
        bool held = false;
        if (type == fdt::fdt_packedAscii) {
            const auto code = static_cast<unsigned char>(character.front());
            held = length == 1 && ((code >= 32 && code <= 95) || (code >= 'a' && code <= 'z'));
        } else if (const auto code = PandevDtm::detail::codeOf(character, set)) {
            const auto byte = static_cast<unsigned char>(*code);
            held = byte >= 32 && byte != 127 && !(set == PandevDtm::detail::CharacterSet::Latin1 && byte >= 128 && byte < 160);
        }
        if (held)
            continue;
        // A control character (C0, DEL or C1) or a control picture is named by its code: printed
        // as it is, it would be invisible, move the text around it, or read as the code it pictures.
        return "The character " + PandevDtm::detail::characterName(character) +
               " has no place in the field's character set (" +
               (type == fdt::fdt_packedAscii ? "packed ASCII" : PandevDtm::detail::characterSetName(set)) + ").";
    }
    return {};
}

} // namespace

bool IsFractionForWholeNumber(const com::Variant& value, fdt::Fdt_dataType type) {
    return !wholeNumberRefusal(value, type).empty();
}

bool IsZeroOnlyAsSingle(const com::Variant& value, fdt::Fdt_dataType type) {
    double number = 0;
    return type == fdt::fdt_float && !com::trap([&] { number = com::CDbl(value); }) && heldAsZeroBySingle(number);
}

std::string HartDateRefusal(const com::Date& date) {
    if (date.value() >= 0 && date.value() < 1)
        return {};
    const com::DateParts parts = date.parts();
    if (parts.year >= kFirstHartYear && parts.year <= kLastHartYear)
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return std::string("The date ") + text + " lies outside the years 1900 to 2155 that a HART date holds.";
}

std::string FieldRefusal(const std::shared_ptr<fdt::DtmVariable>& variable, fdt::Fdt_dataType fieldType,
                         int32_t fieldSize, bool sentByDevice) {
    if (!variable || fieldSize <= 0 || GetVariableDataType(variable) != fieldType)
        return {};
    const com::Variant value = GetVariableValue(variable);
    std::string refusal;
    if (!sentByDevice && (fieldType == fdt::fdt_float || fieldType == fdt::fdt_double))
        refusal = numberRefusal(value, fieldType);
    if (refusal.empty())
        refusal = wholeNumberRefusal(value, fieldType);
    if (refusal.empty())
        refusal = rangeRefusal(variable, fieldType, fieldSize);
    const bool text = value.type() == com::VarType::String &&
                      (fieldType == fdt::fdt_ascii || fieldType == fdt::fdt_packedAscii || fieldType == fdt::fdt_password);
    // A character outside the field's set is named by the field's own packing.
    if (refusal.empty() && text)
        refusal = lengthRefusal(value.toString(), fieldType, fieldSize);
    return refusal;
}

namespace {

// What a variable's value object holds, whatever data type the variable declares.
enum class Held { Nothing, Number, Text, Date, Bytes };

Held heldBy(const fdt::Variant& variant) {
    if (variant.NumberData())
        return Held::Number;
    if (variant.StringData())
        return Held::Text;
    if (variant.TimeData())
        return Held::Date;
    if (variant.BinaryData())
        return Held::Bytes;
    return Held::Nothing;
}

bool isNumberField(fdt::Fdt_dataType type) {
    return isWholeNumberType(type) || type == fdt::fdt_float || type == fdt::fdt_double;
}

bool isTextField(fdt::Fdt_dataType type) {
    return type == fdt::fdt_ascii || type == fdt::fdt_packedAscii || type == fdt::fdt_password;
}

bool isDateField(fdt::Fdt_dataType type) {
    return type == fdt::fdt_date || type == fdt::fdt_time || type == fdt::fdt_dateAndTime;
}

// What a field of the type holds, as the refusal of another kind of value says it.
Held heldByField(fdt::Fdt_dataType type) {
    if (isNumberField(type))
        return Held::Number;
    if (isTextField(type))
        return Held::Text;
    if (isDateField(type))
        return Held::Date;
    return type == fdt::fdt_hexString ? Held::Bytes : Held::Nothing;
}

const char* kindText(Held held) {
    switch (held) {
    case Held::Number: return "a number";
    case Held::Text: return "a text";
    case Held::Date: return "a date";
    case Held::Bytes: return "bytes";
    case Held::Nothing: break;
    }
    return "no value";
}

std::string valueText(const fdt::Variant& variant, Held held) {
    switch (held) {
    case Held::Number: return com::CStr(com::Variant(variant.NumberData()->number()));
    case Held::Text: return "\"" + variant.StringData()->text() + "\"";
    case Held::Date: return com::CStr(com::Variant(variant.TimeData()->time()));
    case Held::Bytes:
    case Held::Nothing: break;
    }
    return {};
}

// A new variable of the field's data type holding the same value object's value.
std::shared_ptr<fdt::DtmVariable> convertedTo(const std::shared_ptr<fdt::DtmVariable>& variable,
                                              const fdt::Variant& given, fdt::Fdt_dataType fieldType) {
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(fieldType);
    if (const auto number = given.NumberData()) {
        auto data = std::make_shared<fdt::NumberData>();
        data->setNumber(number->number());
        variant->setNumberData(std::move(data));
    } else if (const auto text = given.StringData()) {
        auto data = std::make_shared<fdt::StringData>();
        data->setText(text->text());
        variant->setStringData(std::move(data));
    } else if (const auto time = given.TimeData()) {
        auto data = std::make_shared<fdt::TimeData>();
        data->setTime(time->time());
        variant->setTimeData(std::move(data));
    } else if (const auto bytes = given.BinaryData()) {
        auto data = std::make_shared<fdt::BinaryData>();
        data->setBinary(bytes->binary());
        variant->setBinaryData(std::move(data));
    }
    auto holder = std::make_shared<fdt::Value>();
    holder->setReadAccess(true);
    holder->setWriteAccess(true);
    holder->setXML_Variant(std::move(variant));
    auto converted = std::make_shared<fdt::DtmVariable>();
    converted->setName(variable->name());
    converted->setDescriptor(variable->descriptor());
    converted->setValue(std::move(holder));
    return converted;
}

// The first control character of a text (C0 or DEL), named by its code: sent, it would move or
// hide the text around it on the device's display.
std::string fieldControlRefusal(const std::string& text, const std::string& name, fdt::Fdt_dataType type) {
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (code >= 32 && code != 127)
            continue;
        char shown[8];
        std::snprintf(shown, sizeof shown, "U+%04X", static_cast<unsigned>(code));
        return std::string("The character ") + shown + " has no place in the field's character set (" +
               (type == fdt::fdt_packedAscii ? "packed ASCII" : PandevDtm::detail::characterSetName(
                                                                    PandevDtm::detail::characterSetOf(name))) +
               ").";
    }
    return {};
}

std::string numberFieldRefusal(double number, fdt::Fdt_dataType fieldType, int32_t fieldSize, bool sentByDevice) {
    const com::Variant value(number);
    const bool floating = fieldType == fdt::fdt_float || fieldType == fdt::fdt_double;
    std::string refusal;
    if (!floating || !sentByDevice)
        refusal = numberRefusal(value, fieldType);
    if (refusal.empty())
        refusal = wholeNumberRefusal(value, fieldType);
    // A mark of no value given to a write is a value like any other: it must fit the field too.
    if (refusal.empty() && fieldSize > 0)
        refusal = numberRangeRefusal(number, com::CStr(value), fieldType, fieldSize);
    return refusal;
}

} // namespace

FieldValue ValueForField(const std::shared_ptr<fdt::DtmVariable>& variable, fdt::Fdt_dataType fieldType,
                         int32_t fieldSize, bool sentByDevice) {
    if (!variable)
        return {variable, {}};
    const auto holder = variable->Value();
    const auto given = holder ? holder->XML_Variant() : nullptr;
    const Held held = given ? heldBy(*given) : Held::Nothing;
    const Held wanted = heldByField(fieldType);
    // A field without a rule of packing takes nothing of the value.
    if (wanted == Held::Nothing)
        return {variable, {}};
    if (held != wanted) {
        // A date or a time never read holds its mark as a text; the packing names it.
        if (held == Held::Text && wanted == Held::Date && given->dataType() == fieldType)
            return {variable, {}};
        if (held == Held::Nothing)
            return {nullptr, "No value was given."};
        const std::string shown = valueText(*given, held);
        return {nullptr, "The value " + (shown.empty() ? std::string() : shown + " ") + "is " + kindText(held) +
                             "; its field holds " + kindText(wanted) + "."};
    }
    auto converted = given->dataType() == fieldType ? variable : convertedTo(variable, *given, fieldType);
    std::string refusal;
    if (held == Held::Number)
        refusal = numberFieldRefusal(given->NumberData()->number(), fieldType, fieldSize, sentByDevice);
    if (held == Held::Text) {
        const std::string& text = given->StringData()->text();
        if (!sentByDevice)
            refusal = fieldControlRefusal(text, variable->name(), fieldType);
        if (refusal.empty() && fieldSize > 0)
            refusal = lengthRefusal(text, fieldType, fieldSize);
    }
    if (!refusal.empty())
        return {nullptr, std::move(refusal)};
    return {std::move(converted), {}};
}

std::string StorableValueRefusal(const std::shared_ptr<fdt::DtmVariable>& variable, int32_t fieldSize, bool markIsValue) {
    if (!variable)
        return {};
    const bool field = fieldSize > 0;
    const com::Variant value = GetVariableValue(variable);
    const auto type = GetVariableDataType(variable);
    std::string refusal;
    if (value.type() == com::VarType::String)
        refusal = controlRefusal(value.toString());
    if (refusal.empty() && field && (type == fdt::fdt_float || type == fdt::fdt_double))
        refusal = numberRefusal(value, type);
    if (refusal.empty() && field)
        refusal = wholeNumberRefusal(value, type);
    if (refusal.empty() && field)
        refusal = rangeRefusal(variable, type, fieldSize, markIsValue);
    if (refusal.empty() && field && value.type() == com::VarType::String &&
        (type == fdt::fdt_ascii || type == fdt::fdt_packedAscii))
        refusal = characterRefusal(value.toString(), variable->name(), type);
    if (refusal.empty() && field && value.type() == com::VarType::String &&
        (type == fdt::fdt_ascii || type == fdt::fdt_packedAscii || type == fdt::fdt_password))
        refusal = lengthRefusal(value.toString(), type, fieldSize);
    if (refusal.empty() && variable->name() == "POLL_ADDR")
        refusal = pollingAddressRefusal(value);
    if (refusal.empty() && type == fdt::fdt_date) {
        // A text that is no date ("-/-") is no value, not a date HART cannot carry.
        com::Date date;
        if (!com::trap([&] { date = com::CDate(value); }))
            refusal = HartDateRefusal(date);
    }
    if (!refusal.empty())
        return variable->name() + ": " + refusal;
    return MeaningRefusal(variable);
}

std::string MeaningRefusal(const std::shared_ptr<fdt::DtmVariable>& variable) {
    if (!variable || variable->name() != "COUNTRY_CODE")
        return {};
    std::string refusal = countryCodeRefusal(GetVariableValue(variable));
    return refusal.empty() ? refusal : variable->name() + ": " + refusal;
}

} // namespace PandevDtm
