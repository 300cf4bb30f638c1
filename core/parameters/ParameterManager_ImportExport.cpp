// Import and export of the data set: the export text with the device identity, the device
// type's version, the persistent data set and the project's command definitions file.
#include "core/parameters/ParameterManager.h"

#include "xml/PlainText.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/PandevResources.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/hart/GenericCommandManager.h"

#include "PandevCommand/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmParameterDocument.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/ResourceServer.h"
#include "xml/PlainText.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerImportExportClassName = "ParameterManager";
constexpr std::string_view kSeparator = "<<@@IE@@>>";
constexpr std::string_view kHeaderBegin = "--HartKitwright--";
constexpr const char* kOlderVersion = "1.0";
constexpr long kParametersRefused = 1651;
constexpr long kWrongFieldCount = 1652;
constexpr long kImportFailed = 1653;
constexpr long kWrongHeader = 1654;

// The fields of an export text, by the position they have in the current and the older format.
struct ImportFields {
    std::string version;
    std::string parameters;
    std::string commands;
};

ImportFields importFields(const std::vector<std::string>& fields) {
    if (fields.size() == 7)
        return {fields[4], fields[5], fields[6]};
    return {kOlderVersion, fields[4], fields[5]};
}

// An older text carries its parameter document in field 4; a current text cut inside its
// parameter document has six fields too, but a version there.
bool cutInsideParameters(const std::vector<std::string>& fields) {
    return fields.size() == 6 && !com::Trim(fields[4]).starts_with('<');
}

// A device type's version becomes part of a file name: letters, digits and single points, as
// versions are written (a device type may have none), never a piece of a path.
bool isVersionText(std::string_view version) {
    if (version.size() > 32 || version.starts_with('.') || version.find("..") != std::string_view::npos)
        return false;
    return std::all_of(version.begin(), version.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' ||
               c == '_' || c == ' ';
    });
}

// A header field as the user reads it: short, control characters named by their code.
std::string shownField(std::string_view field) {
    constexpr size_t kShownLength = 40;
    std::string shown;
    const std::string_view head = field.substr(0, kShownLength);
    for (size_t i = 0; i < head.size(); ++i) {
        const auto code = static_cast<unsigned char>(head[i]);
        // C1 controls are two bytes in UTF-8: 0xC2 and 0x80 to 0x9F.
        const auto next = i + 1 < head.size() ? static_cast<unsigned char>(head[i + 1]) : 0u;
        const bool c1 = code == 0xC2 && next >= 0x80 && next < 0xA0;
        if (code < 0x20 || code == 0x7F || c1) {
            char name[8];
            std::snprintf(name, sizeof name, "U+%04X", c1 ? static_cast<unsigned>(next) : static_cast<unsigned>(code));
            shown += name;
            i += c1 ? 1 : 0;
        } else {
            shown += head[i];
        }
    }
    return field.size() > kShownLength ? shown + "..." : shown;
}

// The header's numbers as whole numbers of their range; nothing when one is not. Manufacturer and
// device type are unsigned two-byte codes, the language a 16-bit number.
constexpr int32_t kMostIdentityCode = 65535;
constexpr int32_t kMostLanguageId = 32767;
std::optional<int32_t> headerNumber(const std::string& field, int32_t most = kMostIdentityCode) {
    const std::string text = com::Trim(field);
    if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const long number = std::stol(text);
    if (number > most)
        return std::nullopt;
    return static_cast<int32_t>(number);
}

// Why an export of the header's device type cannot enter a DTM of its own type; empty when it
// can: the same type, or a side that names none (a DTM without a device type takes the imported
// one). Values of another device type would be taken under definitions not made for them.
std::string otherDeviceTypeText(const fdt::DtmDeviceType* own, int32_t manufacturerId, int32_t deviceTypeId) {
    if (!own)
        return {};
    const int32_t ownManufacturer = own->manufacturerId();
    const int32_t ownType = own->deviceTypeId();
    if ((ownManufacturer == 0 && ownType == 0) || (manufacturerId == 0 && deviceTypeId == 0) ||
        (ownManufacturer == manufacturerId && ownType == deviceTypeId))
        return {};
    return "It is an export of another device type: manufacturer " + std::to_string(manufacturerId) +
           ", device type " + std::to_string(deviceTypeId) + "; this DTM's is manufacturer " +
           std::to_string(ownManufacturer) + ", device type " + std::to_string(ownType) + ".";
}

} // namespace

std::string ParameterManager::commandDefinitionsFile(int32_t manufacturerId, int32_t deviceTypeId, int16_t majorVersion,
                                                     int16_t languageId) const {
    return projectRelatedPath() + "\\" + std::to_string(manufacturerId) + "_" + std::to_string(deviceTypeId) + "_" +
           std::to_string(majorVersion) + "_" + std::to_string(languageId) + "_" + std::string(CommandDefinitionKind) +
           ".xml";
}

std::string ParameterManager::projectCommandDefinitions(const std::string& file) const {
    if (file.empty() || !os::fileExists(os::nativePath(file)))
        return {};
    PandevCommand::CXMLLoad loader;
    std::shared_ptr<PandevCommand::CXML_FDT> root;
    std::string text;
    // A file that does not load travels as no file.
    if (loader.Load(file, root, m_objSchemaCache) && !loader.GenerateXML(text, root))
        text.clear();
    return text;
}

std::pair<int32_t, int32_t> ParameterManager::takeCarriedDefinitions(
    const std::string& file, const std::shared_ptr<PandevCommand::CXML_FDT>& commands, int32_t manufacturerId,
    int32_t deviceTypeId, const std::string& version) {
    if (!file.empty()) {
        PandevCommand::CXMLLoad loader;
        if (!loader.Generate(file, commands))
            com::raise(com::err::PathFileAccessError, kParameterManagerImportExportClassName, loader.errorString());
    }
    const auto definitions = GenericCommandManager();
    const std::pair<int32_t, int32_t> before{definitions->ManufacturerID(), definitions->DeviceTypeID()};
    // An instance without a device type yet takes the imported one, as the parameters would make it.
    if (before.first <= 0 || before.second <= 0) {
        int32_t manufacturer = manufacturerId;
        int32_t deviceType = deviceTypeId;
        definitions->SetDeviceType(manufacturer, deviceType, version);
    } else if (!file.empty()) {
        definitions->ReloadCommandDefinitions();
    }
    return before;
}

// A refused import leaves the project and the definitions as they were.
void ParameterManager::dropCarriedDefinitions(const std::string& file, std::pair<int32_t, int32_t> before) {
    if (!file.empty())
        com::resumeNext([&] { os::deleteFile(os::nativePath(file)); });
    const auto definitions = GenericCommandManager();
    if (definitions->ManufacturerID() != before.first || definitions->DeviceTypeID() != before.second) {
        definitions->ManufacturerID(before.first);
        definitions->DeviceTypeID(before.second);
    } else if (!file.empty()) {
        definitions->ReloadCommandDefinitions();
    }
}

std::string ParameterManager::Export() {
    Trace("ParameterManager --> Export", ServiceType::debugSupport);
    std::string text;
    const auto failure = com::trap([&] {
        const auto type = com::required(deviceType(), kParameterManagerImportExportClassName, "The data set has no device type");
        const int32_t manufacturerId = type->manufacturerId();
        const int32_t deviceTypeId = type->deviceTypeId();
        int16_t languageId = 0;
        std::string commands;
        if (manufacturerId != 0 || deviceTypeId != 0) {
            const auto& resources = *com::required(m_objResourceServer, kParameterManagerImportExportClassName, "The DTM has no resource server");
            languageId = com::CInt(com::Variant(resources.LanguageId()));
            // The file the DTM's command definitions come from, found as the DTM finds it.
            commands = projectCommandDefinitions(FindDeviceXmlFile(
                projectRelatedPath(), CommandDefinitionKind, manufacturerId, deviceTypeId, languageId, com::CInt(com::Variant(resources.DefaultLanguageId())),
                m_sDeviceTypeVersion));
        }
        // The export is a text (the stream carries UTF-16): the data set goes in as its text, not
        // as the bytes it is stored in; UTF-8 under its declaration, as every reader takes it.
        const std::string parameters = xml::textOfMarked(persistentParameters(true));
        const std::string header = std::string(kHeaderBegin) + std::string(DtmVersionText) + "--";
        text = com::Join({header, std::to_string(manufacturerId), std::to_string(deviceTypeId),
                          std::to_string(languageId), m_sDeviceTypeVersion, parameters, commands},
                         kSeparator);
    });
    if (failure) {
        Trace("ParameterManager --> Export FAILED: " + failure->description(), ServiceType::allSupport);
        return {};
    }
    return text;
}

// Every field is checked and the command definitions are loaded before anything changes: a
// refused import leaves the data set, the device type's version and the project as they were.
bool ParameterManager::Import(const std::string& text) {
    TraceAlways("ParameterManager --> Import started");
    bool result = false;
    const auto failure = com::trap([&] {
        const auto fields = com::Split(text, kSeparator);
        if (fields.size() != 6 && fields.size() != 7) {
            reportError(resourceText(kWrongFieldCount));
            return;
        }
        if (!fields[0].starts_with(kHeaderBegin)) {
            reportError(resourceText(kWrongHeader));
            return;
        }
        // Why the text is refused goes to the user with the general words, before anything changes.
        const auto refuse = [&](const std::string& why) { reportError(resourceText(kImportFailed) + " " + why); };
        if (cutInsideParameters(fields)) {
            std::shared_ptr<fdt::DtmParameterDocument> document;
            fdt::DtmParameterConverter converter;
            const std::string parse =
                converter.Read(fields[5], document, m_objSchemaCache) ? std::string() : com::Trim(converter.errorString());
            refuse("The text ends inside its parameter document" + (parse.empty() ? "" : " (" + parse + ")") +
                   ": it was cut short.");
            return;
        }
        // The header names the device type the definitions are filed under: whole numbers of their
        // range and a version of numbers and points, never a piece of a path.
        const auto manufacturer = headerNumber(fields[1]);
        const auto deviceType = headerNumber(fields[2]);
        const auto language = headerNumber(fields[3], kMostLanguageId);
        const ImportFields imported = importFields(fields);
        if (!manufacturer || !deviceType || !language || !isVersionText(imported.version)) {
            refuse("Its header names no device type: manufacturer \"" + shownField(fields[1]) +
                   "\", device type \"" + shownField(fields[2]) + "\", language \"" + shownField(fields[3]) +
                   "\", version \"" + shownField(imported.version) + "\".");
            return;
        }
        const int32_t manufacturerId = *manufacturer;
        const int32_t deviceTypeId = *deviceType;
        const auto languageId = static_cast<int16_t>(*language);
        if (const std::string other = otherDeviceTypeText(this->deviceType().get(), manufacturerId, deviceTypeId);
            !other.empty()) {
            refuse(other);
            return;
        }

        std::string file;
        PandevCommand::CXMLLoad loader;
        std::shared_ptr<PandevCommand::CXML_FDT> commands;
        const bool carriesDefinitions = !imported.commands.empty() && (manufacturerId != 0 || deviceTypeId != 0);
        if (carriesDefinitions) {
            file = commandDefinitionsFile(manufacturerId, deviceTypeId, MajorVersionNumber(imported.version),
                                          languageId);
            // The project's own file of the device type is kept, whatever name the DTM finds it by.
            const auto& resources = *com::required(m_objResourceServer, kParameterManagerImportExportClassName, "The DTM has no resource server");
            if (!FindDeviceXmlFile(projectRelatedPath(), CommandDefinitionKind, manufacturerId, deviceTypeId,
                                   languageId, com::CInt(com::Variant(resources.DefaultLanguageId())),
                                   imported.version)
                     .empty())
                file.clear();
            else if (!loader.LoadXML(imported.commands, commands, m_objSchemaCache)) {
                refuse("The command definitions it carries cannot be read (" + com::Trim(loader.errorString()) +
                       "): the text was cut short or changed.");
                return;
            }
        }
        // The carried definitions describe the parameters: they are in place before the parameters
        // are checked against the DTM's variables.
        std::optional<std::pair<int32_t, int32_t>> before;
        std::optional<ParameterListManager::Structure> held;
        if (carriesDefinitions) {
            held = ParameterListManager()->KeepStructure();
            before = takeCarriedDefinitions(file, commands, manufacturerId, deviceTypeId, imported.version);
        }
        // The values take the origins they have for this data set and the shapes of the
        // definitions carried, as any document's do.
        m_importing = true;
        const bool taken = SetParameters(m_sSystemTag, "", imported.parameters);
        m_importing = false;
        if (!taken) {
            if (before) {
                dropCarriedDefinitions(file, *before);
                // The variables the carried definitions described leave the instance with them.
                ParameterListManager()->RestoreStructure(*held);
            }
            reportError(resourceText(kParametersRefused));
            return;
        }
        m_sDeviceTypeVersion = imported.version;
        result = true;
    });
    if (failure) {
        Trace("ParameterManager --> Import FAILED: " + failure->description(), ServiceType::allSupport);
        reportError(resourceText(kImportFailed));
        return false;
    }
    TraceAlways("ParameterManager --> Import ended");
    return result;
}

} // namespace PandevDtm
