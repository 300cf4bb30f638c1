#include "core/device/StorableValue.h"

#include "core/device/DTMVariableAccess.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Variant.h"
#include "fdt/Fdt_dataType.h"

#include <cstdio>

namespace PandevDtm {

namespace {

constexpr int kFirstHartYear = 1900;
constexpr int kLastHartYear = 2155;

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

} // namespace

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

std::string StorableValueRefusal(const std::shared_ptr<fdt::DtmVariable>& variable) {
    if (!variable)
        return {};
    const com::Variant value = GetVariableValue(variable);
    std::string refusal;
    if (value.type() == com::VarType::String)
        refusal = controlRefusal(value.toString());
    if (refusal.empty() && GetVariableDataType(variable) == fdt::fdt_date) {
        // A text that is no date ("-/-") is no value, not a date HART cannot carry.
        com::Date date;
        if (!com::trap([&] { date = com::CDate(value); }))
            refusal = HartDateRefusal(date);
    }
    if (refusal.empty() && variable->name() == "COUNTRY_CODE")
        refusal = countryCodeRefusal(value);
    return refusal.empty() ? refusal : variable->name() + ": " + refusal;
}

} // namespace PandevDtm
