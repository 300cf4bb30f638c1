#include "core/device/DTMVariableAccess.h"

#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "plinth/ByteConverter.h"

#include <bit>
#include <cmath>
#include <type_traits>

namespace PandevDtm {

namespace {

constexpr const char* kDTMVariableAccessSource = "DTMVariableAccess";

fdt::Variant& variantOf(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    return com::objectOf(com::objectOf(com::objectOf(variable, kDTMVariableAccessSource).Value(), kDTMVariableAccessSource).XML_Variant(), kDTMVariableAccessSource);
}

bool isNumberType(fdt::Fdt_dataType type)
{
    return type == fdt::fdt_byte || type == fdt::fdt_float || type == fdt::fdt_unsigned;
}

bool isTextType(fdt::Fdt_dataType type)
{
    return type == fdt::fdt_ascii || type == fdt::fdt_packedAscii;
}

bool isTimeType(fdt::Fdt_dataType type)
{
    return type == fdt::fdt_date || type == fdt::fdt_time;
}

std::vector<std::uint8_t> bytesOf(const com::Variant& value)
{
    return value.bytes(); // raises 13 for anything but a byte array
}

// A date or time never read holds this text in place of its date, as a text never read holds it
// as its text: any date there would be shown, compared and written as a reading.
constexpr const char* kNeverRead = "-/-";

bool isNeverReadMark(const com::Variant& value)
{
    return value.type() == com::VarType::String && com::Trim(value.toString()) == kNeverRead;
}

com::Date dateOrToday(const com::Variant& value)
{
    com::Date date;
    if (com::trap([&] { date = com::CDate(value); }))
        return com::Date::today();
    return date;
}

// |(|a - b| * 100) / b| <= 0.01, with b = 0 equal only to a = 0.
bool withinHundredthPercent(double a, double b)
{
    if (b == 0)
        return a == 0;
    return std::fabs((std::fabs(a - b) * 100) / b) <= 0.01;
}

// The single a value of fdt_float stands for; a finite number beyond the single range raises 6.
float singleOf(double value)
{
    const auto bits = plinth::ByteConverter::SingleBits(value);
    if (!bits)
        com::raise(com::err::Overflow, kDTMVariableAccessSource);
    return std::bit_cast<float>(*bits);
}

// The same rule in single precision, as the values of fdt_float are held by the device. The same
// single is equal whatever it holds (a NaN equals the same NaN, an infinity itself); a NaN or an
// infinity equals nothing else.
bool withinHundredthPercentSingle(double first, double second)
{
    const float a = singleOf(first);
    const float b = singleOf(second);
    if (std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b))
        return true;
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    if (b == 0)
        return a == 0;
    const float ratio = (std::fabs(a - b) * 100.0f) / b;
    return std::fabs(ratio) <= 0.01;
}

std::vector<std::uint8_t> bytesAsText(const com::Variant& value)
{
    if (value.type() == com::VarType::Bytes)
        return value.bytes();
    return com::utf8ToUtf16le(com::CStr(value));
}

// A text field is padded with blanks at its end; blanks before the text are the device's own and
// go back as they came.
std::string withoutPadding(std::string_view text) { return com::RTrim(text); }

com::Variant readValue(const std::shared_ptr<fdt::DtmVariable>& variable, bool trimmed)
{
    const auto& variant = variantOf(variable);
    const auto type = variant.dataType();
    if (isNumberType(type))
        return com::Variant(com::objectOf(variant.NumberData(), kDTMVariableAccessSource).number());
    if (isTextType(type)) {
        const auto& text = com::objectOf(variant.StringData(), kDTMVariableAccessSource).text();
        return trimmed ? com::Variant(withoutPadding(text)) : com::Variant(text);
    }
    if (type == fdt::fdt_hexString) {
        const auto& bytes = com::objectOf(variant.BinaryData(), kDTMVariableAccessSource).binary();
        if (trimmed && bytes.empty())
            return com::Variant(std::string());
        return com::Variant(bytes);
    }
    if (isTimeType(type)) {
        if (const auto mark = variant.StringData())
            return com::Variant(mark->text());
        return com::Variant(com::objectOf(variant.TimeData(), kDTMVariableAccessSource).time());
    }
    return {};
}

template <class Data, class Setter, class Value>
void attach(fdt::Variant& variant, Setter setter, Value&& value)
{
    auto data = std::make_shared<Data>();
    if constexpr (std::is_same_v<Data, fdt::NumberData>)
        data->setNumber(std::forward<Value>(value));
    else if constexpr (std::is_same_v<Data, fdt::StringData>)
        data->setText(std::forward<Value>(value));
    else if constexpr (std::is_same_v<Data, fdt::TimeData>)
        data->setTime(std::forward<Value>(value));
    else
        data->setBinary(std::forward<Value>(value));
    (variant.*setter)(std::move(data));
}

void attachNeverRead(fdt::Variant& variant)
{
    attach<fdt::StringData>(variant, &fdt::Variant::setStringData, std::string(kNeverRead));
}

// Compares as the type does; raises when a value cannot be converted to it.
bool valuesEqualByType(const com::Variant& value1, const com::Variant& value2, fdt::Fdt_dataType dataType)
{
    if (value1.type() == com::VarType::Bytes)
        return value1.bytes() == bytesAsText(value2);
    switch (dataType) {
    case fdt::fdt_double:
        return withinHundredthPercent(com::CDbl(value1), com::CDbl(value2));
    case fdt::fdt_float:
        return withinHundredthPercentSingle(com::CDbl(value1), com::CDbl(value2));
    case fdt::fdt_ascii:
    case fdt::fdt_packedAscii:
        return withoutPadding(com::CStr(value1)) == withoutPadding(com::CStr(value2));
    case fdt::fdt_byte:
    case fdt::fdt_int:
    case fdt::fdt_unsigned:
        // Whole numbers of any size: unsigned values above 2147483647 compare exactly.
        return com::roundHalfEven(com::CDbl(value1)) == com::roundHalfEven(com::CDbl(value2));
    default:
        return com::vbEquals(value1, value2);
    }
}

} // namespace

bool IsResponseVariable(std::string_view name)
{
    return name == "RESPONSE_COM" || name == "RESPONSE_BYTE0" || name == "RESPONSE_BYTE1";
}

namespace {

// The value object CreateVariable gives a variant of its data type; a number object the variant
// holds already takes the number in place.
void putCreatedValue(fdt::Variant& variant, const std::optional<com::Variant>& value)
{
    switch (variant.dataType()) {
    case fdt::fdt_byte:
    case fdt::fdt_float:
    case fdt::fdt_unsigned: {
        double number = 0.0;
        if (value)
            number = variant.dataType() != fdt::fdt_byte || com::IsNumeric(*value) ? com::CDbl(*value) : 0.0;
        if (const auto held = variant.NumberData())
            held->setNumber(number);
        else
            attach<fdt::NumberData>(variant, &fdt::Variant::setNumberData, std::move(number));
        break;
    }
    case fdt::fdt_ascii:
    case fdt::fdt_packedAscii:
        attach<fdt::StringData>(variant, &fdt::Variant::setStringData, value ? com::CStr(*value) : std::string("-/-"));
        break;
    case fdt::fdt_hexString:
        attach<fdt::BinaryData>(variant, &fdt::Variant::setBinaryData,
                                value ? bytesOf(*value) : std::vector<std::uint8_t>{0});
        break;
    case fdt::fdt_date:
    case fdt::fdt_time:
        if (value && isNeverReadMark(*value))
            attachNeverRead(variant);
        else if (variant.dataType() == fdt::fdt_date)
            attach<fdt::TimeData>(variant, &fdt::Variant::setTimeData, value ? dateOrToday(*value) : com::Date::today());
        else
            attach<fdt::TimeData>(variant, &fdt::Variant::setTimeData,
                                  value ? dateOrToday(*value) : com::Date::now().timePart());
        break;
    default:
        break;
    }
}

} // namespace

std::shared_ptr<fdt::DtmVariable> CreateVariable(std::string name, fdt::Fdt_dataType dataType,
                                                 const std::optional<com::Variant>& value)
{
    auto variable = std::make_shared<fdt::DtmVariable>();
    variable->setName(std::move(name));
    auto holder = std::make_shared<fdt::Value>();
    holder->setReadAccess(true);
    holder->setWriteAccess(true);
    auto variant = std::make_shared<fdt::Variant>();
    variant->setDataType(dataType);
    holder->setXML_Variant(variant);
    variable->setValue(holder);
    putCreatedValue(*variant, value);
    return variable;
}

std::shared_ptr<fdt::DtmVariable> CreateUnreadVariable(std::string name, fdt::Fdt_dataType dataType)
{
    if (isTimeType(dataType))
        return CreateVariable(std::move(name), dataType, com::Variant(std::string(kNeverRead)));
    return CreateVariable(std::move(name), dataType);
}

com::Variant UnreadValue(fdt::Fdt_dataType dataType)
{
    if (isNumberType(dataType))
        return com::Variant(0.0);
    if (isTextType(dataType) || isTimeType(dataType))
        return com::Variant(std::string(kNeverRead));
    if (dataType == fdt::fdt_hexString)
        return com::Variant(std::vector<std::uint8_t>{0});
    return {};
}

bool HoldsUnreadAsCreated(const fdt::Variant& variant)
{
    if (variant.byteLength() != 0)
        return false;
    const auto type = variant.dataType();
    if (isNumberType(type)) {
        const auto data = variant.NumberData();
        // A zero of the other sign is another value.
        return data && data.use_count() == 2 && data->number() == 0 && !std::signbit(data->number());
    }
    if (isTextType(type) || isTimeType(type)) {
        const auto data = variant.StringData();
        return data && data.use_count() == 2 && data->text() == kNeverRead;
    }
    if (type == fdt::fdt_hexString) {
        const auto data = variant.BinaryData();
        return data && data.use_count() == 2 && data->binary() == std::vector<std::uint8_t>{0};
    }
    return !variant.hasValueObject();
}

bool HoldsNoTime(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    const auto& variant = variantOf(variable);
    return isTimeType(variant.dataType()) && variant.StringData() != nullptr;
}

bool HoldsNoValue(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    const auto& variant = variantOf(variable);
    if (isTextType(variant.dataType()))
        return com::Trim(com::objectOf(variant.StringData(), kDTMVariableAccessSource).text()) == kNeverRead;
    return HoldsNoTime(variable);
}

bool HoldsMarkOfNoValue(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    const auto type = variantOf(variable).dataType();
    if (isTextType(type)) {
        const std::string text = com::Trim(com::CStr(readValue(variable, true)));
        return text.empty() || text == kNeverRead;
    }
    if (isTimeType(type))
        return HoldsNoTime(variable);
    const com::Variant value = readValue(variable, true);
    if (type == fdt::fdt_hexString)
        return value.type() != com::VarType::Bytes || value.bytes().empty();
    if (!isNumberType(type))
        return false;
    bool mark = false;
    com::resumeNext([&] {
        const double number = com::CDbl(value);
        mark = number == 0 || (type == fdt::fdt_byte && number == -1);
    });
    return mark;
}

bool HoldsHandedMark(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    const auto type = variantOf(variable).dataType();
    if (isTextType(type) || isTimeType(type))
        return HoldsNoValue(variable);
    return HoldsMarkOfNoValue(variable);
}

void ResetVariableValue(const std::shared_ptr<fdt::DtmVariable>& variable, const std::optional<com::Variant>& value)
{
    putCreatedValue(variantOf(variable), value);
}

fdt::Fdt_dataType GetVariableDataType(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    return variantOf(variable).dataType();
}

com::Variant GetVariableValue(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    return readValue(variable, false);
}

com::Variant GetVariableValueTrimmed(const std::shared_ptr<fdt::DtmVariable>& variable)
{
    return readValue(variable, true);
}

void SetVariableValue(const std::shared_ptr<fdt::DtmVariable>& variable, const com::Variant& value)
{
    auto& variant = variantOf(variable);
    const auto type = variant.dataType();
    // Each value is converted before the old value object goes, so a failure changes nothing.
    if (isNumberType(type))
        attach<fdt::NumberData>(variant, &fdt::Variant::setNumberData, com::CDbl(value));
    else if (isTextType(type))
        attach<fdt::StringData>(variant, &fdt::Variant::setStringData, withoutPadding(com::CStr(value)));
    else if (type == fdt::fdt_hexString)
        attach<fdt::BinaryData>(variant, &fdt::Variant::setBinaryData, bytesOf(value));
    else if (isTimeType(type) && isNeverReadMark(value))
        attachNeverRead(variant);
    else if (isTimeType(type))
        attach<fdt::TimeData>(variant, &fdt::Variant::setTimeData, com::CDate(value));
}

bool ValuesEqual(const com::Variant& value1, const com::Variant& value2, fdt::Fdt_dataType dataType)
{
    bool equal = false;
    // A value that cannot be converted to the type equals nothing.
    com::resumeNext([&] { equal = valuesEqualByType(value1, value2, dataType); });
    return equal;
}

bool VariablesEqual(const std::shared_ptr<fdt::DtmVariable>& variable1,
                    const std::shared_ptr<fdt::DtmVariable>& variable2)
{
    if (com::objectOf(variable1, kDTMVariableAccessSource).name() != com::objectOf(variable2, kDTMVariableAccessSource).name())
        return false;
    const auto type = variantOf(variable1).dataType();
    if (type != variantOf(variable2).dataType())
        return false;
    const auto value1 = GetVariableValueTrimmed(variable1);
    const auto value2 = GetVariableValueTrimmed(variable2);
    if (value1.type() != value2.type())
        return false;
    if (value1.type() == com::VarType::Bytes)
        return value1.bytes() == value2.bytes();
    switch (type) {
    case fdt::fdt_double:
        return withinHundredthPercent(com::CDbl(value1), com::CDbl(value2));
    case fdt::fdt_float:
        return withinHundredthPercentSingle(com::CDbl(value1), com::CDbl(value2));
    case fdt::fdt_ascii:
    case fdt::fdt_packedAscii:
        return value1.toString() == value2.toString();
    default:
        return com::vbEquals(value1, value2);
    }
}

std::string EmptyVariablesDocument()
{
    auto document = std::make_shared<fdt::VariablesDocument>();
    document->setNodeId("REQUIRED");
    fdt::VariablesConverter converter;
    std::string text;
    if (!converter.Write(document, text))
        return {};
    return text;
}

} // namespace PandevDtm
