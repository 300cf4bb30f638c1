#pragma once
// The one way a page, a grid or a document shows a value of the data set: the value and its
// origin give the text. A value neither read nor entered shows "-/-", numbers and codes included
// (the 0 a data set holds for a number never read is no reading). A float the device sent as no
// number is held as sent and never shown as a number: a NaN shows "-/-", plus infinity ">>>",
// minus infinity "<<<". Only a value to show reaches the caller's format (a unit, a table text, a
// number format).
//
// Pages and documents call ShownValueText (or ShownParameterText for a variable of a list); a
// caller that must know whether there is a value to format at all asks PlaceholderOf first. A
// page asks the parameter manager for a value of the data set as a ShownValue, which gives text
// only this way, and a number only where no placeholder is shown.

#include "core/device/ValueOrigin.h"

#include "com/Variant.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace PandevTables {
class Server;
}

namespace PandevDtm {

class ParameterListManager;

inline constexpr const char* kNoValueText = "-/-";
inline constexpr const char* kAboveRangeText = ">>>";
inline constexpr const char* kBelowRangeText = "<<<";

// What turns a value that is one to show into its text; empty: the value's ordinary text.
using ValueFormat = std::function<std::string(const com::Variant&)>;

// The placeholder shown in place of the value: "-/-" for a value without an origin or a NaN;
// ">>>" or "<<<" for an infinity; a text that is one of the three placeholders is that
// placeholder. Nothing for a value to show.
std::optional<std::string> PlaceholderOf(const com::Variant& value, const ValueOrigin& origin);

// The placeholder of the value, or the value formatted.
std::string ShownValueText(const com::Variant& value, const ValueOrigin& origin, const ValueFormat& format = {});

// What a code of a HART table shows: the table's text for it. A code the table has no text for
// shows as the code itself ("9"): "-/-" would say that the device sent nothing.
std::string CodeTableText(PandevTables::Server& tables, int32_t table, const com::Variant& code);
// The same as the format of a shown code: ShownValueText(code, origin, CodeTableFormat(...)).
ValueFormat CodeTableFormat(PandevTables::Server& tables, int32_t table);

// A value of the data set with its origin, as pages have it: its text is what ShownValueText
// gives; a number (a gauge's, a grid's sort key, a code to select) only where that text is no
// placeholder.
class ShownValue {
public:
    ShownValue() = default;
    ShownValue(com::Variant value, ValueOrigin origin) : m_value(std::move(value)), m_origin(origin) {}

    std::string text(const ValueFormat& format = {}) const { return ShownValueText(m_value, m_origin, format); }
    std::optional<std::string> placeholder() const { return PlaceholderOf(m_value, m_origin); }
    bool hasValue() const { return !placeholder(); }
    const ValueOrigin& origin() const { return m_origin; }
    // The number shown: nothing for a placeholder or a value that is no number.
    std::optional<double> number() const;
    // The whole number shown (a code, a set of flags, a mode): as number, rounded as codes are.
    std::optional<int32_t> code() const;
    // The value as the data set holds it, placeholders included: to compare with what a user
    // typed, to pick the code a shown text stands for, to send; never to show.
    const com::Variant& held() const { return m_value; }

private:
    com::Variant m_value;
    ValueOrigin m_origin;
};

// The variable of that name in the list with the origin ShownOriginOf gives it.
ShownValue ShownParameter(ParameterListManager& list, std::string_view name);

// A text a page works out of shown values (a percent of a current, a current of a percent): the
// placeholder of an input without a value ("-/-" first, then ">>>" or "<<<" of an infinity), else
// what compute makes of their numbers, in the order given.
std::string ComputedText(std::initializer_list<ShownValue> inputs,
                         const std::function<std::string(const std::vector<double>&)>& compute);

// The origin a shown value of the list has: the one its record gives a value of the device; an
// internal variable no command carries holds the DTM's own value (a comment, a document link),
// which is shown as it is; a name the list lacks has no value.
ValueOrigin ShownOriginOf(ParameterListManager& list, std::string_view name);

// The same for the variable of that name in the list, with the origin ShownOriginOf gives it.
std::string ShownParameterText(ParameterListManager& list, std::string_view name, const ValueFormat& format = {});

// Whether a value of the names has no origin: a page that shows one says once that the data set
// is incomplete.
bool LacksAnyValue(ParameterListManager& list, std::initializer_list<std::string_view> names);

} // namespace PandevDtm
