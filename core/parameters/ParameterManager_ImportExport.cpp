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
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/ResourceServer.h"
#include "xml/PlainText.h"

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

std::pair<int16_t, int16_t> ParameterManager::takeCarriedDefinitions(
    const std::string& file, const std::shared_ptr<PandevCommand::CXML_FDT>& commands, int16_t manufacturerId,
    int16_t deviceTypeId, const std::string& version) {
    if (!file.empty()) {
        PandevCommand::CXMLLoad loader;
        if (!loader.Generate(file, commands))
            com::raise(com::err::PathFileAccessError, kParameterManagerImportExportClassName, loader.errorString());
    }
    const auto definitions = GenericCommandManager();
    const std::pair<int16_t, int16_t> before{definitions->ManufacturerID(), definitions->DeviceTypeID()};
    // An instance without a device type yet takes the imported one, as the parameters would make it.
    if (before.first <= 0 || before.second <= 0) {
        int16_t manufacturer = manufacturerId;
        int16_t deviceType = deviceTypeId;
        definitions->SetDeviceType(manufacturer, deviceType, version);
    } else if (!file.empty()) {
        definitions->ReloadCommandDefinitions();
    }
    return before;
}

// A refused import leaves the project and the definitions as they were.
void ParameterManager::dropCarriedDefinitions(const std::string& file, std::pair<int16_t, int16_t> before) {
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
                projectRelatedPath(), CommandDefinitionKind, static_cast<int16_t>(manufacturerId),
                static_cast<int16_t>(deviceTypeId), languageId, com::CInt(com::Variant(resources.DefaultLanguageId())),
                m_sDeviceTypeVersion));
        }
        // The export is a text (the stream carries UTF-16): the data set goes in as its text, not
        // as the bytes it is stored in; UTF-8 under its declaration, as every reader takes it.
        const std::string parameters = xml::textOfMarked(GetPersistentParameters());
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
        const int16_t manufacturerId = com::CInt(com::Variant(fields[1]));
        const int16_t deviceTypeId = com::CInt(com::Variant(fields[2]));
        const int16_t languageId = com::CInt(com::Variant(fields[3]));
        const ImportFields imported = importFields(fields);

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
            else if (!loader.LoadXML(imported.commands, commands, m_objSchemaCache))
                return;
        }
        // The carried definitions describe the parameters: they are in place before the parameters
        // are checked against the DTM's variables.
        std::optional<std::pair<int16_t, int16_t>> before;
        std::optional<ParameterListManager::Structure> held;
        if (carriesDefinitions) {
            held = ParameterListManager()->KeepStructure();
            before = takeCarriedDefinitions(file, commands, manufacturerId, deviceTypeId, imported.version);
        }
        // The values take the origins they have for this data set and the shapes of the
        // definitions carried, as any document's do.
        const bool taken = SetParameters(m_sSystemTag, "", imported.parameters);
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
