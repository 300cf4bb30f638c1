#pragma once
// The FDT application a standard function stands for, by its number. The DTM functions document
// writes the applications FDT names by their names and any other by its number.

#include "com/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fdt {

class ApplicationId : public com::Object {
public:
    static constexpr std::int32_t fdtConfiguration = 4;
    static constexpr std::int32_t fdtDiagnosis = 5;
    static constexpr std::int32_t fdtForce = 6;
    static constexpr std::int32_t fdtObserve = 8;
    static constexpr std::int32_t fdtOnlineParameterize = 12;

    ApplicationId() = default;
    explicit ApplicationId(std::int32_t id) : m_id(id) {}

    std::int32_t id() const { return m_id; }
    void setId(std::int32_t id) { m_id = id; }

    // The name of a named application, else the number in decimal.
    std::string text() const;
    // Takes a name or a number; raises a conversion error for any other text.
    void setText(std::string_view text);

private:
    std::int32_t m_id = 0;
};

} // namespace fdt
