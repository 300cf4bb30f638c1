#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>

namespace PandevTables {
class Server;
}

namespace frame {

// The texts of the unit codes in a data set, for the frame's listing: which variables hold a
// unit code (those the default HART command definitions beside the programs give the units
// table, HART common table 2) and the English text of a code from the HART common tables.
class UnitTexts {
public:
    static constexpr int kUnitTable = 2;

    // Raises com::Error when the definitions cannot be loaded.
    UnitTexts();
    ~UnitTexts();
    UnitTexts(const UnitTexts&) = delete;
    UnitTexts& operator=(const UnitTexts&) = delete;

    bool holdsUnit(std::string_view name) const;
    // The code's text when the variable holds a unit code; empty otherwise.
    std::string text(std::string_view name, long code) const;
    // The variable that holds the unit code of the named value, as the universal and common
    // practice commands pair them: <NAME>_UNITS of a dynamic variable (PV, SV, TV, QV), the
    // slot's UNITS_CODE_SLOT<n> of DEV_VAR_VAL_SLOT<n>, SENSOR_LIMITS_UNITS of the sensor limits
    // and the minimum span, PV_RANGE_UNITS_CODE of the range values. Empty for any other name.
    std::string unitCodeOf(std::string_view value) const;

private:
    std::unordered_set<std::string> m_names;
    std::shared_ptr<PandevTables::Server> m_tables;
};

} // namespace frame
