// The device types' life, the kernel's calls, the templates and the DTM information.
#include "core/dtm/TypeManager.h"

#include "core/dtm/DefinitionTemplates.h"
#include "core/dtm/Main.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/parameters/ParameterManager.h"

#include "PandevCommand/CXMLLoad.h"
#include "PandevTables/HARTCommonTables.h"
#include "PandevTables/Server.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "fdt/DtmInformation.h"
#include "os/EventLog.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "xml/PlainText.h"

namespace PandevDtm {

namespace {

constexpr const char* kTypeManagerClassName = "TypeManager";
// The source of the DTM library's event-log entries.
constexpr const char* kEventSource = "Pandev";
// Serves as both the default and the current language when InitTypes sets up the resource server.
constexpr long kEnglish = 9;
// A language id with the default sublanguage of its primary language.
constexpr long kDefaultSublanguage = 0x400;
constexpr double kFdtMajor = 1.0;
constexpr double kFdtMinor = 2.0;
constexpr double kHartSubProtocol = 2;
constexpr const char* kGenericDeviceText = "-/-";
constexpr long kCopyFailedText = 1903;
// BuildDtmInformation searches the written text for exactly this declaration. If the writer's
// declaration differed by a single character, nothing would be swapped and the text would keep its
// own.
constexpr const char* kTypeManagerPlainDeclaration = "<?xml version=\"1.0\"?>";
constexpr const char* kIsoDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";

com::Date defaultReleaseDate() { return com::Date::fromParts(2011, 11, 11); }

// The service entry, or the fallback when it is empty or missing.
std::string entryOr(std::string_view key, std::string_view fallback) {
    std::string value = GetServiceEntry(key, "");
    return value.empty() ? std::string(fallback) : value;
}

// The fallback covers a missing or empty entry only. An error raised while converting any other
// text passes to the caller and ends the step that asked for the date.
com::Date dateEntryOr(std::string_view key, com::Date fallback) {
    const std::string value = GetServiceEntry(key, "");
    return value.empty() ? fallback : com::CDate(com::Variant(value));
}

// The number a part of a file name stands for; 0 when it is none.
int32_t idOfNamePart(const com::Collection<std::string>& parts, long position) {
    // Positions count from 1. With the parts "17", "42" and "x.xml", position 1 gives 17, position
    // 3 gives 0 because the part is not numeric, and position 4 gives 0 because there is no such
    // part.
    if (parts.Count() < position)
        return 0;
    const com::Variant part(parts.Item(position));
    return com::IsNumeric(part) ? com::CLng(part) : 0;
}

} // namespace

// Only the resource path is known at construction. The parameter manager, the resource server and
// the language list arrive with InitTypes, so the methods that need them depend on that call.
TypeManager::TypeManager() : m_sResourcePath(os::programFolder() + "\\PandevResources") {
    MemoryCountInitialized(kTypeManagerClassName);
}

TypeManager::~TypeManager() {
    // The whole clean-up runs under resumeNext because an exception leaving a destructor would end
    // the process. The count taken in the constructor is given back at the end.
    com::resumeNext([&] {
        TraceAlways("TypeManager --> Class_Terminate Started");
        m_objParameterManager.reset();
        m_objMessageHandler.reset();
        m_mainDtm.reset();
        m_objResourceServer.reset();
        m_objSchemaCache.reset();
        m_colDeviceTypes.reset();
        m_objSupportedLanguages.reset();
        TraceAlways("TypeManager --> Class_Terminate Exiting");
        MemoryCountTerminated(kTypeManagerClassName);
    });
}

// --- services ---

std::shared_ptr<Main> TypeManager::requireMain() const {
    // The DTM object is held weakly, so it may be gone at any call. The returned shared pointer
    // keeps it alive while the caller uses it, and a missing object is reported as an error
    // instead of being dereferenced.
    return com::required(m_mainDtm.lock(), kTypeManagerClassName, "The device types have no DTM object");
}

std::shared_ptr<plinth::PlinthDtmMain> TypeManager::kernel() const {
    return com::required(requireMain()->DtmKernel(), kTypeManagerClassName, "The DTM has no kernel");
}

std::shared_ptr<ParameterManager> TypeManager::parameterManager() const {
    return com::required(m_objParameterManager.lock(), kTypeManagerClassName, "The device types have no parameter manager");
}

// Gives empty text while there is no resource server, so a message can still be composed before
// start-up has got that far.
std::string TypeManager::resourceText(long number) const {
    return m_objResourceServer ? m_objResourceServer->GetText(number, m_sResourcePath) : std::string();
}

// --- start-up ---

void TypeManager::InitTypes(const std::string& systemTag, std::weak_ptr<plinth::PlinthDtmMessageHandler>,
                            std::shared_ptr<xml::SchemaCache> schemaCache) {
    TraceAlways("TypeManager --> IDtmCustomizedTypes_InitTypes --> Step1");
    TraceAlways("TypeManager --> InitTypes ");
    // The steps build on one another: the kernel supplies the services, the resource server
    // supplies the languages, and the default device type takes the finished language list. An
    // error skips the remaining steps, keeps the members set so far and is only traced, so the
    // caller sees no failure.
    const auto failure = com::trap([&] {
        m_sSystemTag = systemTag;
        m_sProjectRelatedPath = requireMain()->ProjectRelatedPath();
        const auto dtmKernel = kernel();
        m_objParameterManager =
            com::required(std::dynamic_pointer_cast<ParameterManager>(dtmKernel->CustomizedParameter()), kTypeManagerClassName,
                          "The DTM has no parameter manager");
        m_objResourceServer = com::required(dtmKernel->ResourceServer(), kTypeManagerClassName, "The DTM has no resource server");
        // The kernel itself acts as the message handler. It is locked again before each message,
        // and a message is dropped when the kernel is gone.
        m_objMessageHandler = dtmKernel;
        m_objSchemaCache = std::move(schemaCache);
        m_objResourceServer->SetDefaultLanguageId(kEnglish);
        m_objResourceServer->SetLanguageId(kEnglish);
        TraceAlways("TypeManager --> IDtmCustomizedTypes_InitTypes --> Step2");

        // Copies the templates only while the entry reads exactly "0". A missing entry reads as
        // the version text and so copies nothing. The entry becomes "1" only after a successful
        // copy, so a failed copy is tried again at the next start.
        if (!m_sProjectRelatedPath.empty() && GetServiceEntry("TemplateInit") == "0" &&
            CopyTemplatesToProjectRelatedPath())
            SetServiceEntry("TemplateInit", "1");

        m_languageIds = m_objResourceServer->LanguageIds({m_sResourcePath});
        m_objSupportedLanguages = std::make_shared<LanguageList>();
        for (long id : m_languageIds) {
            auto language = std::make_shared<fdt::Language>();
            // The resource server's ids are taken as primary language ids, and adding 0x400 gives
            // the full id: English, 9, becomes 0x409, which is 1033.
            language->setLanguageId(static_cast<int32_t>(id + kDefaultSublanguage));
            m_objSupportedLanguages->Add(std::move(language));
        }

        TraceAlways("TypeManager --> IDtmCustomizedTypes_InitTypes --> Step4");
        InitializeDeviceTypes();
        Trace("TypeManager <-- InitTypes ", ServiceType::allSupport);
        TraceAlways("TypeManager --> IDtmCustomizedTypes_InitTypes --> End");
    });
    if (failure)
        Trace("TypeManager InitTypes FAILED: " + failure->description(), ServiceType::allSupport);
}

void TypeManager::InitializeDeviceTypes() {
    TraceAlways("TypeManager --> InitializeDeviceTypes --> Step1");
    const auto parameters = parameterManager();
    // A device type the parameter manager already holds is kept. Replacing it here would lose that
    // selection.
    if (!parameters->deviceType()) {
        TraceAlways("TypeManager --> InitializeDeviceTypes --> Step1.1");
        parameters->deviceType(CreateDefaultDeviceType());
    }
    TraceAlways("TypeManager --> InitializeDeviceTypes --> End");
}

bool TypeManager::CopyTemplatesToProjectRelatedPath() {
    TraceAlways("TypeManager --> CopyTemplatesToProjectRelatedPath Started");
    // An error while copying ends here: it is reported and turned into false, which lets InitTypes
    // go on with the languages and device types.
    if (const auto failure = com::trap([&] { DefinitionTemplates::CopyInto(m_sProjectRelatedPath); })) {
        reportCopyFailure(*failure);
        return false;
    }
    TraceAlways("TypeManager --> CopyTemplatesToProjectRelatedPath Ended");
    return true;
}

void TypeManager::reportCopyFailure(const com::Error& failure) {
    // The folder stands on a line of its own wherever the text has its placeholder.
    const std::string folder = "\r\n" + m_sProjectRelatedPath + "\r\n";
    // The space after the placeholder is part of the search text, so it goes too: "Copy to #1
    // failed" becomes "Copy to ", the folder on its own line, then "failed" without a leading
    // space. Both spellings of the placeholder are handled.
    const std::string message = com::Replace(com::Replace(resourceText(kCopyFailedText), "#1 ", folder), "%1 ", folder);
    Trace("TypeManager CopyTemplatesToProjectRelatedPath: " + m_sSystemTag + " " + message, ServiceType::allSupport);
    // The technical cause goes to the trace alone; the message handler and the event log get just
    // the resource text.
    TraceAlways("TypeManager CopyTemplatesToProjectRelatedPath FAILED: " + m_sSystemTag + " " + message + ":" +
                failure.description());
    // An error raised by the handler is swallowed so that the event-log entry below is still
    // written.
    if (auto handler = m_objMessageHandler.lock())
        com::resumeNext([&] { handler->OnErrorMessage(m_sSystemTag, message); });
    os::EventLog::error(kEventSource, m_sSystemTag + " " + message);
}

// --- the DTM information ---

std::string TypeManager::GetInformation() {
    // Cleared on every request, so an error text left by an earlier build does not outlive a later
    // success. Once a build has succeeded, its text is returned without looking at the definition
    // files again.
    m_sErrorText.clear();
    TraceAlways("TypeManager --> GetInformation ");
    // A failed build kept nothing, so the next request builds again.
    if (m_sDtmInformation.empty())
        m_sDtmInformation = BuildDtmInformation();
    TraceAlways("TypeManager <-- GetInformation ");
    return m_sDtmInformation;
}

// Puts the current device type first and the types of the definition files after it, then writes
// everything as XML. An empty result means failure, which GetInformation relies on to decide
// whether to build again.
std::string TypeManager::BuildDtmInformation() {
    std::string text;
    const auto failure = com::trap([&] {
        auto information = std::make_shared<fdt::DtmInformation>();
        auto fdtVersion = std::make_shared<fdt::FdtVersion>();
        fdtVersion->setMajor(kFdtMajor);
        fdtVersion->setMinor(kFdtMinor);
        information->setFDTVersion(fdtVersion);
        information->setVersionInformation(VersionInformation());

        auto container = std::make_shared<fdt::DtmDeviceTypes>();
        const auto parameters = parameterManager();
        auto current = parameters->deviceType();
        if (!current) {
            current = CreateDefaultDeviceType();
            // The new default is handed to the parameter manager as well, so the type listed here
            // and the current one are the same object.
            parameters->deviceType(current);
        } else {
            current->setProtocols(CreateProtocols());
        }
        container->DeviceTypes()->Add(current);
        information->DeviceTypeContainers()->Add(container);
        // Looping over the dereferenced result is valid because m_colDeviceTypes also owns the
        // list; the returned pointer alone would not have to last through the loop. The call also
        // refreshes the list that isKnown searches.
        for (const auto& deviceType : *GetAllDeviceTypes())
            container->DeviceTypes()->Add(deviceType);

        fdt::DtmInformationConverter writer;
        if (!writer.Write(information, text)) {
            m_sErrorText = writer.errorString();
            if (auto handler = m_objMessageHandler.lock())
                handler->OnErrorMessage(m_sSystemTag, m_sErrorText);
            // The writer may have left part of a document in the text. Clearing it keeps that part
            // from being returned and remembered as the DTM information. The return leaves the
            // lambda only.
            text.clear();
            return;
        }
        // The declaration is swapped first, because bytesAsDeclared has to be given the text that
        // already names ISO-8859-1.
        text = xml::bytesAsDeclared(com::Replace(text, kTypeManagerPlainDeclaration, kIsoDeclaration));
    });
    if (failure)
        return {};
    return text;
}

std::shared_ptr<fdt::VersionInformation> TypeManager::VersionInformation() const {
    TraceAlways("TypeManager --> VersionInformation Started");
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setSupported(true);
    version->setObsolete(false);
    version->setName(kDtmName);
    version->setVendor(entryOr("VendorName", kDefaultVendor));
    // The DTM's version is fixed in the code, while the vendor and the release date can be set
    // through service entries.
    version->setVersion(std::string(DtmVersionText));
    version->setDate(dateEntryOr("DtmReleaseDate", defaultReleaseDate()));
    TraceAlways("TypeManager --> VersionInformation Ended");
    return version;
}

std::shared_ptr<fdt::VersionInformation> TypeManager::CreateDeviceVersionInformation() const {
    auto version = std::make_shared<fdt::VersionInformation>();
    version->setSupported(true);
    version->setObsolete(false);
    version->setName(entryOr("DeviceName", kDefaultDeviceName));
    version->setVendor(entryOr("VendorName", kDefaultVendor));
    // Without a "DeviceVersion" entry the device reports the DTM's own version.
    version->setVersion(entryOr("DeviceVersion", DtmVersionText));
    version->setDate(dateEntryOr("DeviceReleaseDate", defaultReleaseDate()));
    return version;
}

// Builds new objects on every call, so changing the protocols of one device type does not touch
// those of another.
std::shared_ptr<TypeManager::ProtocolList> TypeManager::CreateProtocols() const {
    auto subProtocol = std::make_shared<fdt::SubProtocol>();
    subProtocol->setNumber(kHartSubProtocol);
    auto protocol = std::make_shared<fdt::Protocol>();
    protocol->setProtocolId(kHartProtocolId);
    protocol->SubProtocols()->Add(std::move(subProtocol));
    auto protocols = std::make_shared<ProtocolList>();
    protocols->Add(std::move(protocol));
    return protocols;
}

// Both ids are 0, the pair DeviceTypeSupported accepts without a search. It is also the starting
// point for deviceTypeOfFile, which replaces the ids and the version information but leaves the
// name, protocols and languages as set here.
std::shared_ptr<fdt::DtmDeviceType> TypeManager::CreateDefaultDeviceType() const {
    auto deviceType = std::make_shared<fdt::DtmDeviceType>();
    deviceType->setProtocols(CreateProtocols());
    deviceType->setDeviceTypeId(0);
    deviceType->setName(kGenericDeviceText);
    deviceType->setManufacturerId(0);
    deviceType->setSupported(true);
    deviceType->setObsolete(false);
    deviceType->setSupportedLanguages(m_objSupportedLanguages);
    deviceType->setVersionInformation(CreateDeviceVersionInformation());
    return deviceType;
}

// --- the device types of the definition files ---

std::shared_ptr<TypeManager::DeviceTypeList> TypeManager::GetAllDeviceTypes() {
    TraceAlways("TypeManager --> GetAllDeviceTypes Started");
    if (!m_colDeviceTypes)
        m_colDeviceTypes = std::make_shared<DeviceTypeList>();
    // The same list object is emptied and filled again, so a caller still holding an earlier
    // result sees the new contents.
    m_colDeviceTypes->Clear();
    // An error ends the scan, and the types found before it are still returned. A file that
    // deviceTypeOfFile answers with null is merely passed over.
    const auto failure = com::trap([&] {
        PandevTables::Server tables;
        tables.Initialize(m_objResourceServer);
        for (const auto& file : os::filesOfFolder(os::nativePath(m_sProjectRelatedPath))) {
            const std::string name = file.filename().string();
            if (!DefinitionTemplates::IsOfKind(name, CommandDefinitionKind))
                continue;
            if (auto deviceType = deviceTypeOfFile(name, tables))
                m_colDeviceTypes->Add(std::move(deviceType));
        }
    });
    if (failure) {
        Trace("TypeManager --> GetAllDeviceTypes failed", ServiceType::allSupport);
        return m_colDeviceTypes;
    }
    TraceAlways("TypeManager --> GetAllDeviceTypes Ended");
    return m_colDeviceTypes;
}

// Returns null for a file that does not load, has no device type or yields no manufacturer id. The
// ids inside the file come first and the file name fills in those that are 0: with 17 and 0 in a
// file named "17_42_x.xml", the result is 17 and 42.
std::shared_ptr<fdt::DtmDeviceType> TypeManager::deviceTypeOfFile(const std::string& fileName,
                                                                  PandevTables::Server& tables) {
    const auto parts = SplitToCollection(fileName, "_");
    const std::string path = m_sProjectRelatedPath + "\\" + fileName;
    std::shared_ptr<PandevCommand::CXML_FDT> definitions;
    if (!PandevCommand::CXMLLoad().Load(path, definitions, m_objSchemaCache))
        return nullptr;
    // A file without a device type names nothing; the files after it still count.
    const auto fileType = definitions->DtmDeviceType();
    if (!fileType)
        return nullptr;

    auto deviceType = CreateDefaultDeviceType();
    int32_t manufacturerId = fileType->manufacturerId();
    int32_t deviceTypeId = fileType->deviceTypeId();
    if (manufacturerId == 0)
        manufacturerId = idOfNamePart(*parts, 1);
    if (deviceTypeId == 0)
        deviceTypeId = idOfNamePart(*parts, 2);
    deviceType->setManufacturerId(manufacturerId);
    deviceType->setDeviceTypeId(deviceTypeId);
    // Only the manufacturer id is required; a device type id that is still 0 is accepted.
    if (manufacturerId == 0)
        return nullptr;

    // The file's own version information (with a new one where the file has none) carries the
    // manufacturer's name and the file's date.
    auto version = fileType->VersionInformation();
    if (!version)
        version = std::make_shared<fdt::VersionInformation>();
    // Replaces the version information of the default type, so the "DeviceName" and
    // "DeviceVersion" entries do not show on types from files. The vendor and date set below
    // override whatever the file gave, in memory only.
    deviceType->setVersionInformation(version);
    version->setVendor(tables.GetText(PandevTables::tableManufacturerIdentificationCodes, manufacturerId));
    version->setDate(os::lastModified(os::nativePath(path)));
    return deviceType;
}

bool TypeManager::DeviceTypeSupported(const fdt::DtmDeviceType& deviceType) {
    TraceAlways("TypeManager --> DeviceTypeSupported Started");
    // Both ids must be 0 for the generic device. A pair such as 0 and 5 goes to the search and is
    // not found, since deviceTypeOfFile lets no type without a manufacturer into the list.
    if ((deviceType.manufacturerId() == 0 && deviceType.deviceTypeId() == 0) || isKnown(deviceType))
        return true;
    TraceAlways("TypeManager --> DeviceTypeSupported Ended");
    return false;
}

bool TypeManager::isKnown(const fdt::DtmDeviceType& deviceType) const {
    // Until GetAllDeviceTypes has run there is no list, so no type counts as known.
    if (!m_colDeviceTypes)
        return false;
    for (const auto& known : *m_colDeviceTypes) {
        // Only the two ids decide; name, version and protocols play no part in the match.
        if (known->manufacturerId() == deviceType.manufacturerId() &&
            known->deviceTypeId() == deviceType.deviceTypeId())
            return true;
    }
    return false;
}

} // namespace PandevDtm
