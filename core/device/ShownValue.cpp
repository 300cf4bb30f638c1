/*
 * Turns a held value and its origin into the text, number or code to show. PlaceholderOf decides
 * first whether a placeholder stands in for the value; ShownValueText, number(), code() and
 * ComputedText all build on that answer, so they agree on when there is a value. The functions
 * that take a list look up the origin through ShownOriginOf and keep no state of their own.
 */
#include "core/device/ShownValue.h"

#include "core/device/ParameterListManager.h"
#include "core/device/ParameterListManager_Entry.h"
#include "core/hart/detail/FieldCharacterSet.h"

#include "PandevTables/Server.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <cmath>

namespace PandevDtm {

namespace {

std::optional<std::string> placeholderOfNumber(double number) {
    // NaN compares unequal to everything, itself included, so the comparisons below would let it
    // through as a number to show.
    if (std::isnan(number))
        return kNoValueText;
    if (number == HUGE_VAL)
        return kAboveRangeText;
    if (number == -HUGE_VAL)
        return kBelowRangeText;
    return std::nullopt;
}

// A float field that held no number is stored as its special value text; any other text, one
// ending in "NAN" or "INF" included, is a text the device gave.
std::optional<std::string> placeholderOfText(const std::string& text) {
    if (text == kNoValueText || text == kAboveRangeText || text == kBelowRangeText)
        return text;
    return std::nullopt;
}

} // namespace

std::string CodeTableText(PandevTables::Server& tables, int32_t table, const com::Variant& code) {
    const int32_t number = com::CLng(code);
    std::string text = tables.GetText(table, number);
    // The table's "-/-" is taken as having no text for the code: code 9 without an entry gives
    // "9".
    return text == kNoValueText ? std::to_string(number) : text;
}

ValueFormat CodeTableFormat(PandevTables::Server& tables, int32_t table) {
    // The format holds the tables by reference, so they must outlive every copy of it.
    return [&tables, table](const com::Variant& code) { return CodeTableText(tables, table, code); };
}

std::optional<std::string> PlaceholderOf(const com::Variant& value, const ValueOrigin& origin) {
    // The origin comes before the type: a 0 without an origin gives "-/-", while a 0 with one goes
    // on to be shown as a number.
    if (!origin.hasValue())
        return kNoValueText;
    switch (value.type()) {
    case com::VarType::Single:
    case com::VarType::Double:
        return placeholderOfNumber(value.toDouble());
    case com::VarType::String:
        return placeholderOfText(value.toString());
    default:
        return std::nullopt;
    }
}

std::string ShownValueText(const com::Variant& value, const ValueOrigin& origin, const ValueFormat& format) {
    if (auto placeholder = PlaceholderOf(value, origin))
        return *placeholder;
    // A code the device sent without a character is shown by its code, whatever formats the
    // value: printed as it is, it would be invisible or move the text around it.
    if (format)
        return detail::textShownByCode(format(value));
    if (value.type() == com::VarType::String)
        return detail::textShownByCode(value.toString());
    return com::CStr(value);
}

std::optional<double> ShownValue::number() const {
    if (placeholder() || !com::IsNumeric(m_value))
        return std::nullopt;
    return com::CDbl(m_value);
}

std::optional<int32_t> ShownValue::code() const {
    std::optional<int32_t> whole;
    // The result is assigned after CLng has returned, so a value that cannot be converted leaves
    // it empty.
    if (!placeholder())
        com::trap([&] { whole = com::CLng(m_value); });
    return whole;
}

ShownValue ShownParameter(ParameterListManager& list, std::string_view name) {
    return {list.GetValueByName(name), ShownOriginOf(list, name)};
}

std::string ComputedText(std::initializer_list<ShownValue> inputs,
                         const std::function<std::string(const std::vector<double>&)>& compute) {
    std::optional<std::string> infinity;
    std::vector<double> numbers;
    numbers.reserve(inputs.size());
    for (const auto& input : inputs) {
        const auto placeholder = input.placeholder();
        if (placeholder && *placeholder == kNoValueText)
            return kNoValueText;
        if (placeholder) {
            // The first infinity is kept but not returned yet, because a later input may still be
            // "-/-", which wins. Inputs of ">>>", "<<<" and 4 give ">>>"; with a further "-/-"
            // they give "-/-".
            infinity = infinity.value_or(*placeholder);
            continue;
        }
        const auto number = input.number();
        if (!number)
            return kNoValueText;
        numbers.push_back(*number);
    }
    if (infinity)
        return *infinity;
    // Reached when each input gave a number, so compute can rely on one number per input and index
    // them by position.
    return compute(numbers);
}

ValueOrigin ShownOriginOf(ParameterListManager& list, std::string_view name) {
    const auto entry = list.ReadEntryByName(name);
    if (!entry)
        return {};
    // A list of values read beside the data set holds its variables without their commands.
    const bool carried = entry->commands() && entry->commands()->Count() > 0;
    // An internal variable that a command carries passes this test and needs a recorded origin,
    // like a value of the device.
    if (entry->internal() && !carried)
        return {ValueOrigin::Entered, entry->dataType(), entry->size()};
    return list.OriginOf(name);
}

std::string ShownParameterText(ParameterListManager& list, std::string_view name, const ValueFormat& format) {
    return ShownValueText(list.GetValueByName(name), ShownOriginOf(list, name), format);
}

bool LacksAnyValue(ParameterListManager& list, std::initializer_list<std::string_view> names) {
    // Origins alone are asked: a NaN that was read shows "-/-" too, yet does not count as lacking.
    // No names give false.
    for (const auto name : names)
        if (!ShownOriginOf(list, name).hasValue())
            return true;
    return false;
}

} // namespace PandevDtm
