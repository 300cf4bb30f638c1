/*
 * Builds a gauge on a bare host control, puts typed texts into its properties, drags across it
 * with the mouse and prints the outcome. A setting is split into name, optional index and value,
 * then converted to the type the property has at that moment, and only then put. The event
 * handlers are connected before the first put, so one list holds what the puts and the drags
 * raised, in order. A refused put ends the run before any drag or output.
 */
#include "frame/program/GaugeView.h"

#include "DialMeter/Gauge.h"
#include "common/ValueTexts.h"
#include "fdt/Fdt_dataType.h"

#include "ui/ControlTreeText.h"
#include "ui/Metrics.h"
#include "ui/UserControl.h"
#include "ui/UserInput.h"

#include "com/Conversions.h"
#include "com/Error.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>

namespace frame {

namespace {

// The job's size is in pixels while Move takes twips. The points of a drag are handed on unscaled.
constexpr float kTwipsPerPixel = ui::Metrics::kTwipsPerPixel;

// The whole text must be one number: "7,5" stops at the comma and "12px" at the p, so both give
// nothing. from_chars also reads "inf" and "nan", which the isfinite test turns away.
std::optional<float> parseNumber(std::string_view text) {
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Splits at the first comma: "10,20" gives 10 and 20, while "1,2,3" fails because "2,3" is no
// number.
std::optional<std::pair<float, float>> parsePoint(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    const auto x = parseNumber(text.substr(0, comma));
    const auto y = parseNumber(text.substr(comma + 1));
    if (!x || !y)
        return std::nullopt;
    return std::pair{*x, *y};
}

// One setting taken apart. args is empty for a plain property and holds one Byte for an indexed
// one.
struct Set {
    std::string name;
    std::vector<com::Variant> args;
    std::string value;
};

// The first '=' divides the text, so the value may be empty or contain further '=' signs; the name
// may not be empty.
std::optional<Set> parseSet(std::string_view text) {
    const auto equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return std::nullopt;
    Set set;
    auto name = text.substr(0, equals);
    set.value = std::string(text.substr(equals + 1));
    if (const auto open = name.find('('); open != std::string_view::npos) {
        if (!name.ends_with(')'))
            return std::nullopt;
        // Cuts out what stands between the parentheses. For "ZoneBegin(3)" the size is 12 and open
        // is 9, so one character is taken from position 10. The closing ')' was checked above, so
        // the length cannot fall below zero.
        const auto digits = name.substr(open + 1, name.size() - open - 2);
        int index = -1;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // The index travels as a byte, hence the limit of 255. Empty parentheses fail in
        // from_chars, "(-1)" in the range test.
        if (error != std::errc() || end != digits.data() + digits.size() || index < 0 || index > 255)
            return std::nullopt;
        set.args.emplace_back(static_cast<uint8_t>(index));
        name = name.substr(0, open);
    }
    // The cast is needed because isalpha is undefined for a negative char.
    for (const char c : name)
        if (!std::isalpha(static_cast<unsigned char>(c)))
            return std::nullopt;
    // Reached by a text such as "(3)=5", whose name is empty once the index is cut off.
    if (name.empty())
        return std::nullopt;
    set.name = std::string(name);
    return set;
}

// The value as the property's own type takes a typed text: a number property a number the user
// means ("7,5" is none) that its type holds, any other property the text.
com::Variant typedValue(DialMeter::Gauge& gauge, Set& set) {
    // invoke gets a copy, so the arguments reach the later put as they were parsed.
    std::vector<com::Variant> args = set.args;
    // The current value is read only to learn its type. An error raised by this read lands in the
    // same trap in run as one from the put.
    const auto type = gauge.invoke(set.name, args).type();
    fdt::Fdt_dataType dataType = fdt::fdt_float;
    int32_t bytes = 0;
    // Int16 and Int32 share one data type and are told apart by the byte count of 2. Single needs
    // no assignment, since dataType starts as float.
    switch (type) {
    case com::VarType::Byte: dataType = fdt::fdt_byte; break;
    case com::VarType::Int16:
        dataType = fdt::fdt_int;
        bytes = 2;
        break;
    case com::VarType::Int32: dataType = fdt::fdt_int; break;
    case com::VarType::Single: break;
    case com::VarType::Double: dataType = fdt::fdt_double; break;
    default: return com::Variant(set.value);
    }
    const auto typed = controls::ValueOfTypedText(dataType, set.value, bytes);
    if (!typed)
        com::raise(com::err::InvalidProcedureCall, "GaugeView", typed.refusal);
    return typed.value;
}

void printProperties(std::ostream& out, DialMeter::Gauge& gauge) {
    static constexpr const char* kNames[] = {"CurrentValue",       "SliderValue", "ScaleValueMin",
                                             "ScaleValueMax",      "ScaleDivisionMajor",
                                             "ScaleDivisionMinor", "BarHeight",   "Border",
                                             "Zones",              "ShowSlider"};
    out << "--- properties ---\n";
    for (const char* name : kNames)
        out << name << " = " << com::CStr(gauge.invoke(name)) << '\n';
    // int{i} is there because a uint8_t would be streamed as a character.
    for (uint8_t i = 0; i < gauge.Zones(); ++i)
        out << "Zone(" << int{i} << ") = " << com::CStr(gauge.ZoneBegin(i)) << " .. " << com::CStr(gauge.ZoneEnd(i))
            << " &H" << com::Hex(gauge.ZoneColor(i)) << '\n';
}

} // namespace

// "10,20>110,20" gives the start 10,20 and the end 110,20. A second '>' would end up inside a
// number and make the parse fail.
std::optional<GaugeDrag> GaugeDrag::parse(std::string_view text) {
    const auto arrow = text.find('>');
    if (arrow == std::string_view::npos)
        return std::nullopt;
    const auto from = parsePoint(text.substr(0, arrow));
    const auto to = parsePoint(text.substr(arrow + 1));
    if (!from || !to)
        return std::nullopt;
    return GaugeDrag{from->first, from->second, to->first, to->second};
}

// Uses the same parser as run, which dereferences the result without a test: each text in the
// job's sets must have passed this check.
bool GaugeView::validSet(std::string_view text) { return parseSet(text).has_value(); }

GaugeView::Outcome GaugeView::run(std::ostream& out, std::ostream& err) {
    auto host = std::make_shared<ui::UserControl>();
    auto gauge = host->add<DialMeter::Gauge>("Gauge1");
    gauge->InitProperties();
    if (m_job.size)
        gauge->Move(0, 0, m_job.size->first * kTwipsPerPixel, m_job.size->second * kTwipsPerPixel);
    // Sized after the gauge, so the host fits it with the given size as well as with the gauge's
    // own.
    host->Move(0, 0, gauge->width(), gauge->height());

    // Declared before the connections, whose handlers refer to it, so it outlives them.
    std::vector<std::string> events;
    auto scroll = gauge->SliderScroll.connect([&](float v) { events.push_back("SliderScroll(" + com::CStr(v) + ")"); });
    auto change = gauge->SliderChange.connect([&](float v) { events.push_back("SliderChange(" + com::CStr(v) + ")"); });

    for (const auto& text : m_job.sets) {
        auto set = parseSet(text);
        if (auto e = com::trap([&] { gauge->invokePut(set->name, set->args, typedValue(*gauge, *set)); })) {
            err << "pandev-frame: --set " << text << ": " << e->description() << '\n';
            return Outcome::Failed;
        }
    }
    for (const auto& drag : m_job.drags) {
        // The drag is listed before it is made, so the events it raises follow it. The pointer
        // goes from start to end in a single move.
        events.push_back("drag " + com::CStr(drag.x1) + "," + com::CStr(drag.y1) + ">" + com::CStr(drag.x2) + "," +
                         com::CStr(drag.y2));
        ui::UserInput::mouseDownAt(*gauge, ui::UserInput::kLeftButton, 0, drag.x1, drag.y1);
        ui::UserInput::mouseMove(*gauge, ui::UserInput::kLeftButton, 0, drag.x2, drag.y2);
        ui::UserInput::mouseUp(*gauge, ui::UserInput::kLeftButton, 0, drag.x2, drag.y2);
    }

    printProperties(out, *gauge);
    out << "--- drawing ---\n" << ui::ControlTreeText(*host);
    out << "--- events ---\n";
    for (const auto& line : events)
        out << line << '\n';
    return Outcome::Shown;
}

} // namespace frame
