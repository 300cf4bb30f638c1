#pragma once
// What this DTM is and which device types it serves. The kernel prepares it at Environment
// (InitTypes): it copies the definition-file templates into a new project folder, sets the
// resource server's language, learns the languages the resource texts offer and gives the
// parameter manager the default device type when it holds none. GetInformation hands the
// frame the DTM information document: the DTM's version information, the parameter manager's
// device type and one device type per command-definition file ("cmd") of the project folder.
// The document is built on the first request and kept for the object's life.
//
// Ownership: Main owns it. It refers to Main, the kernel (its message handler) and the
// parameter manager weakly, and holds the kernel's schema cache and resource server.

#include "com/Collection.h"
#include "com/Object.h"
#include "plinth/IDtmCustomizedTypes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace com {
class Error;
}

namespace fdt {
class DtmDeviceType;
class Language;
class Protocol;
class VersionInformation;
} // namespace fdt

namespace PandevTables {
class Server;
}

namespace plinth {
class PlinthDtmMain;
class ResourceServer;
} // namespace plinth

namespace PandevDtm {

class Main;
class ParameterManager;

class TypeManager : public com::Object, public plinth::IDtmCustomizedTypes {
public:
    static constexpr const char* ProgId = "PandevDtm.TypeManager";
    static constexpr const char* ClassId = "{84520F37-2721-437C-AB72-F17791F13AB8}";

    // What the DTM information names.
    static constexpr const char* kDtmName = "Kestrin DTMs";
    static constexpr const char* kDefaultDeviceName = "Pandev";
    static constexpr const char* kDefaultVendor = "Corvane";
    static constexpr const char* kHartProtocolId = "036D1498-387B-11D4-86E1-00E0987270B9";

    using DeviceTypeList = com::Collection<std::shared_ptr<fdt::DtmDeviceType>>;
    using LanguageList = com::Collection<std::shared_ptr<fdt::Language>>;
    using ProtocolList = com::Collection<std::shared_ptr<fdt::Protocol>>;

    TypeManager();
    ~TypeManager() override;
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    // The owning DTM object, held weakly (it owns this object).
    void MainDtm(const std::shared_ptr<Main>& main) { m_mainDtm = main; }
    std::shared_ptr<Main> MainDtm() const { return m_mainDtm.lock(); }

    // --- IDtmCustomizedTypes ---
    // Takes the kernel's services (the kernel itself is the message handler, whatever the
    // argument names); a failure ends the initialisation where it stood.
    void InitTypes(const std::string& systemTag, std::weak_ptr<plinth::PlinthDtmMessageHandler> messageHandler,
                   std::shared_ptr<xml::SchemaCache> schemaCache) override;
    // The DTM information document, its declaration naming ISO-8859-1; built on the first call
    // and then kept. Empty when it cannot be built (the next call tries again).
    std::string GetInformation() override;
    std::string GetErrorMessage() override { return m_sErrorText; }

    // The device types of the command-definition files of the project folder, read anew on
    // every call: each file that loads and names a manufacturer (in its device type, or as the
    // numeric first part of its name) gives one, with the manufacturer's name from the HART
    // common tables and the file's date.
    std::shared_ptr<DeviceTypeList> GetAllDeviceTypes();
    // True for the generic device type (both ids 0) and for a device type of the last scan.
    bool DeviceTypeSupported(const fdt::DtmDeviceType& deviceType);

    const std::string& systemTag() const { return m_sSystemTag; }
    // The language ids the resource texts offer, from InitTypes.
    const std::vector<long>& languageIds() const { return m_languageIds; }

private:
    // --- services (a missing one raises 91) ---
    std::shared_ptr<Main> requireMain() const;
    std::shared_ptr<plinth::PlinthDtmMain> kernel() const;
    std::shared_ptr<ParameterManager> parameterManager() const;
    std::string resourceText(long number) const;

    // --- start-up ---
    void InitializeDeviceTypes();
    // True when the templates are in the project folder; a failure is reported to the frame,
    // the trace and the event log.
    bool CopyTemplatesToProjectRelatedPath();
    void reportCopyFailure(const com::Error& failure);

    // --- builders ---
    std::string BuildDtmInformation();
    std::shared_ptr<fdt::VersionInformation> VersionInformation() const;
    std::shared_ptr<fdt::VersionInformation> CreateDeviceVersionInformation() const;
    std::shared_ptr<ProtocolList> CreateProtocols() const;
    std::shared_ptr<fdt::DtmDeviceType> CreateDefaultDeviceType() const;
    // Whether the last scan found a device type of the same ids.
    bool isKnown(const fdt::DtmDeviceType& deviceType) const;
    // The device type of one command-definition file; nothing when the file gives none.
    std::shared_ptr<fdt::DtmDeviceType> deviceTypeOfFile(const std::string& fileName, PandevTables::Server& tables);

    std::weak_ptr<Main> m_mainDtm;
    std::string m_sSystemTag;
    std::string m_sErrorText;
    std::string m_sResourcePath;
    std::vector<long> m_languageIds;
    std::weak_ptr<ParameterManager> m_objParameterManager;
    std::weak_ptr<plinth::PlinthDtmMessageHandler> m_objMessageHandler; // the kernel
    std::string m_sDtmInformation;
    std::shared_ptr<LanguageList> m_objSupportedLanguages;
    std::string m_sProjectRelatedPath;
    std::shared_ptr<DeviceTypeList> m_colDeviceTypes;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
};

} // namespace PandevDtm
