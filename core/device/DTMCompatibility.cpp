#include "core/device/DTMCompatibility.h"

#include "core/device/DTMVariableAccess.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"

#include <array>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace PandevDtm {

namespace {

constexpr const char* kDTMCompatibilitySource = "DTMCompatibility";
constexpr std::string_view kRevisionName = "ZEB_DTM_REVISION";
constexpr std::string_view kCurrentRevision = "5.2.1.0";
// Data sets whose major revision is below this one use the old names.
constexpr double kFirstRevisionWithCurrentNames = 3;

// Old name and current name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 27> kNameTable = {{
    {"MANUFACTURER_CODE", "MFR_ID"},
    {"DEVICE_TYPE_CODE", "MFR_DEVICE_TYP"},
    {"COMMENT", "ZEB_COMMENT"},
    {"DTM_REVISION", kRevisionName},
    {"ZEB_DTM_REVISION", kRevisionName},
    {"OUTPUT_CURRENT_FIXED", "ZEB_OUTPUT_CURRENT_FIXED"},
    {"UNIVERSAL_COMMAND_REVISION", "UNIV_CMD_REV"},
    {"DEVICE_REVISION", "TRANS_SPEC_REV"},
    {"SOFTWARE_REVISION", "SOFT_REV"},
    {"HARDWARE_REVISION", "HARD_REV"},
    {"DEVICE_FUNCTION_FLAGS", "FLAGS"},
    {"DEVICE_ID", "DEVICE_ID_NUMBER"},
    {"PV_UNIT", "PV_UNITS"},
    {"PV_CURRENT", "PV_CURR"},
    {"PERCENTAGE_OF_CURRENT", "PV_PER_RANGE"},
    {"SV_UNIT", "SV_UNITS"},
    {"TV_UNIT", "TV_UNITS"},
    {"FV_UNIT", "QV_UNITS"},
    {"FINAL_ASSEMBLY_NO", "FINAL_ASSY_NUMBER"},
    {"UNITS_CODE_FOR_LIMITS_AND_SPAN", "SENSOR_LIMITS_UNITS"},
    {"UPPER_LIMIT", "UPPER_SENSOR_LIMIT"},
    {"LOWER_LIMIT", "LOWER_SENSOR_LIMIT"},
    {"MINIMUM_SPAN", "MIN_SPAN"},
    {"TRANSFER_FUNCTION_CODE", "XFER_FNCT_CODE"},
    {"DAMPING_VALUE", "DAMP_VALUE"},
    {"POLLING_ADDRESS", "POLL_ADDR"},
    {"PREAMBLE_COUNT", "NUMBER_RQUEST_PREAM"},
}};

// The current name of an old one; empty for a name that keeps itself.
std::string_view currentName(std::string_view name) {
    static const std::unordered_map<std::string_view, std::string_view> kByOldName(kNameTable.begin(),
                                                                                   kNameTable.end());
    const auto found = kByOldName.find(name);
    return found == kByOldName.end() ? std::string_view() : found->second;
}

bool isRevisionName(std::string_view name) { return name == "DTM_REVISION" || name == kRevisionName; }

fdt::DtmVariableList* variablesOf(const fdt::DtmParameterDocument& document) {
    const auto parameter = document.DtmParameter();
    if (!parameter || !parameter->Variables())
        return nullptr;
    return parameter->Variables()->DtmVariables().get();
}

std::shared_ptr<fdt::DtmVariable> revisionVariable(const fdt::DtmParameterDocument& document) {
    const auto* variables = variablesOf(document);
    if (!variables)
        return nullptr;
    for (const auto& variable : *variables) {
        if (variable && isRevisionName(variable->name()))
            return variable;
    }
    return nullptr;
}

// The major revision is the part before the first "."; it is compared as a number, so "10.0"
// is newer than "3". No revision at all counts as old; one that is no number is left alone.
bool isOlderRevision(const std::string& revision) {
    const std::string major = com::Trim(revision.substr(0, revision.find('.')));
    if (major.empty())
        return true;
    const auto number = com::parseNumber(major);
    return number && *number < kFirstRevisionWithCurrentNames;
}

// The variable names of the data set, folded, with their counts: as the DTM looks names up.
class NameSet {
public:
    explicit NameSet(const fdt::DtmVariableList& variables) {
        for (const auto& variable : variables) {
            if (variable)
                m_names.insert(com::foldCase(variable->name()));
        }
    }
    bool contains(std::string_view name) const { return m_names.contains(com::foldCase(name)); }
    void rename(std::string_view from, std::string_view to) {
        if (const auto found = m_names.find(com::foldCase(from)); found != m_names.end())
            m_names.erase(found);
        m_names.insert(com::foldCase(to));
    }

private:
    std::unordered_multiset<std::string> m_names;
};

} // namespace

std::string ConvertOlderDataSet(const std::string& dataSet, std::shared_ptr<xml::SchemaCache> schemaCache) {
    std::string converted;
    com::resumeNext([&] {
        std::shared_ptr<fdt::DtmParameterDocument> document;
        if (!fdt::DtmParameterConverter().Read(dataSet, document, std::move(schemaCache)))
            return;
        const auto revision = revisionVariable(*document);
        if (revision && isOlderRevision(com::CStr(GetVariableValue(revision))))
            converted = RenameOldVariables(document);
    });
    return converted.empty() ? dataSet : converted;
}

std::shared_ptr<fdt::DtmParameterDocument> ReadConvertedDataSet(const std::string& dataSet,
                                                                const std::shared_ptr<xml::SchemaCache>& schemaCache,
                                                                std::string& error) {
    fdt::DtmParameterConverter converter;
    std::shared_ptr<fdt::DtmParameterDocument> document;
    if (!converter.Read(dataSet, document, schemaCache)) {
        error = converter.errorString();
        return nullptr;
    }
    bool older = false;
    com::resumeNext([&] {
        const auto revision = revisionVariable(*document);
        older = revision && isOlderRevision(com::CStr(GetVariableValue(revision)));
    });
    if (!older)
        return document;
    // The renamed data set is read back from its text, as a stored one would be; one that could
    // not be converted is read as it was stored (the rename may have changed the first reading).
    std::string converted = RenameOldVariables(document);
    document.reset();
    if (!converter.Read(converted.empty() ? dataSet : converted, document, schemaCache)) {
        error = converter.errorString();
        return nullptr;
    }
    return document;
}

std::string RenameOldVariables(const std::shared_ptr<fdt::DtmParameterDocument>& document) {
    std::string text;
    com::resumeNext([&] {
        if (!document)
            com::raise(com::err::ObjectNotSet, kDTMCompatibilitySource);
        auto* variables = variablesOf(*document);
        if (!variables)
            com::raise(com::err::ObjectNotSet, kDTMCompatibilitySource, "The data set holds no variables");
        NameSet names(*variables);
        for (const auto& variable : *variables) {
            if (!variable)
                continue;
            const std::string name = variable->name();
            const std::string_view newName = currentName(name);
            if (newName.empty())
                continue;
            // Two variables of one name would make the second unreachable by name.
            if (!com::equalsNoCase(name, newName) && names.contains(newName))
                continue;
            variable->setName(std::string(newName));
            names.rename(name, newName);
            if (isRevisionName(name))
                SetVariableValue(variable, com::Variant(std::string(kCurrentRevision)));
        }
        std::string written;
        if (fdt::DtmParameterConverter().Write(document, written))
            text = std::move(written);
    });
    return text;
}

} // namespace PandevDtm
