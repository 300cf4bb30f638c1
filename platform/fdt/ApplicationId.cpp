/*
 * Converts an application number to its document text and back through one table, so both
 * directions agree on the names.
 */
#include "fdt/ApplicationId.h"

#include "xml/TypedValue.h"

#include "com/Variant.h"

#include <array>
#include <utility>

namespace fdt {

namespace {

constexpr std::array<std::pair<std::int32_t, std::string_view>, 5> kNames = {{
    {ApplicationId::fdtConfiguration, "fdtConfiguration"},
    {ApplicationId::fdtDiagnosis, "fdtDiagnosis"},
    {ApplicationId::fdtForce, "fdtForce"},
    {ApplicationId::fdtObserve, "fdtObserve"},
    {ApplicationId::fdtOnlineParameterize, "fdtOnlineParameterize"},
}};

} // namespace

std::string ApplicationId::text() const {
    for (const auto& [id, name] : kNames)
        if (id == m_id)
            return std::string(name);
    return std::to_string(m_id);
}

// Names must match exactly, including case. Both "fdtForce" and "6" give 6.
void ApplicationId::setText(std::string_view text) {
    for (const auto& [id, name] : kNames) {
        if (name == text) {
            m_id = id;
            return;
        }
    }
    // The assignment comes after the conversion, so a text that raises an error leaves the old
    // number in place.
    m_id = xml::fromText(text, "i4").toInt32();
}

} // namespace fdt
