/*
 * Finds which variables of a data set hold a unit code and gives the text of such a code. The
 * constructor reads the command definitions once into a set of names and readies the tables in
 * English. After that the set gates both lookups: a name outside it has no text, and a pairing
 * whose unit variable is not in it counts as none.
 */
#include "frame/host/UnitTexts.h"

#include "PandevCommand/CXMLLoad.h"
#include "PandevTables/Server.h"
#include "com/Error.h"
#include "os/Paths.h"
#include "plinth/ResourceServer.h"
#include "xml/SchemaCache.h"

#include <string>
#include <utility>

namespace frame {

namespace {

constexpr const char* kDefinitions = "\\..\\XML\\_DefaultHARTCommands.xml";
constexpr int32_t kEnglish = 1033;
// Values whose unit code has a name of its own; the others are found by the patterns below.
constexpr std::pair<std::string_view, std::string_view> kUnitCodes[] = {
    {"UPPER_SENSOR_LIMIT", "SENSOR_LIMITS_UNITS"}, {"LOWER_SENSOR_LIMIT", "SENSOR_LIMITS_UNITS"},
    {"MIN_SPAN", "SENSOR_LIMITS_UNITS"},           {"UPPER_RANGE_VALUE", "PV_RANGE_UNITS_CODE"},
    {"LOWER_RANGE_VALUE", "PV_RANGE_UNITS_CODE"},
};
constexpr std::string_view kSlotValue = "DEV_VAR_VAL_SLOT";
constexpr std::string_view kSlotUnit = "UNITS_CODE_SLOT";
constexpr std::string_view kUnitsSuffix = "_UNITS";

} // namespace

UnitTexts::UnitTexts() : m_tables(std::make_shared<PandevTables::Server>()) {
    const auto path = os::nativePath(os::programFolder() + kDefinitions);
    PandevCommand::CXMLLoad loader;
    std::shared_ptr<PandevCommand::CXML_FDT> root;
    if (!loader.Load(path.string(), root, std::make_shared<xml::SchemaCache>()))
        com::raise(com::err::FileNotFound, "UnitTexts", path.string() + ": " + loader.errorString());
    // Parameters bound to another table are passed over, so a code of theirs is never looked up as
    // a unit.
    for (const auto& parameter : *root->CmdParameter())
        if (parameter->tableCode() == kUnitTable)
            m_names.insert(parameter->id());
    auto resources = std::make_shared<plinth::ResourceServer>();
    resources->SetLanguageId(kEnglish);
    m_tables->Initialize(resources);
}

UnitTexts::~UnitTexts() = default;

bool UnitTexts::holdsUnit(std::string_view name) const {
    // The set has no lookup by string_view, so a string is made for it.
    return m_names.contains(std::string(name));
}

std::string UnitTexts::text(std::string_view name, long code) const {
    if (!holdsUnit(name))
        return {};
    return m_tables->GetText(kUnitTable, static_cast<int32_t>(code));
}

std::string UnitTexts::unitCodeOf(std::string_view value) const {
    std::string holder;
    for (const auto& [named, unitCode] : kUnitCodes)
        if (named == value)
            holder = unitCode;
    // DEV_VAR_VAL_SLOT3 leaves "3" and so gives UNITS_CODE_SLOT3.
    if (holder.empty() && value.starts_with(kSlotValue))
        holder = std::string(kSlotUnit) + std::string(value.substr(kSlotValue.size()));
    if (holder.empty())
        holder = std::string(value) + std::string(kUnitsSuffix);
    // The suffix is tried on every name still without a holder, so TAG becomes TAG_UNITS; the set
    // alone tells whether such a variable exists.
    return holdsUnit(holder) ? holder : std::string();
}

} // namespace frame
