// Start-up: the kernel's services, the schemas, the project folder and its templates, the HART
// communication and the data set handed in before (or the default one); the write checks.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/device/StorableValue.h"
#include "core/dtm/DefinitionTemplates.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/detail/ShapeConversion.h"

#include "PandevComm/HARTComm.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/IFdtContainer.h"
#include "fdt/IFdtTopology.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/Communication.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"
#include "xml/SchemaCache.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>

namespace PandevDtm {

namespace {

constexpr long kNoHartCommunication = 1626;
constexpr long kInitialisationFailed = 1627;
constexpr long kProjectFolderUnusable = 1903;
constexpr int16_t kParameterManagerStartupRevisionWithIdCode = 7;
constexpr std::string_view kTestFile = "tmpDTM.tst";
// The device part's tag of a data set that never knew its device.
constexpr std::string_view kNoValueMark = "-/-";
// The kinds of definition-file templates, in the order the start-up copies them.
constexpr std::array<std::string_view, 3> kTemplateKinds = {ScreenDescriptionKind, CommandDefinitionKind,
                                                            StatusTextKind};

std::string forTag(const std::string& tag) { return " for [" + tag + "] \r\n"; }

} // namespace

void ParameterManager::InitParameter(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container,
                                     const std::vector<std::weak_ptr<plinth::Communication>>& communicationKernels,
                                     std::shared_ptr<plinth::UserMessageService> userMessageService,
                                     std::shared_ptr<xml::SchemaCache> schemaCache) {
    TraceAlways("ParameterManager -->  IDtmCustomizedParameter_InitParameter --> Step1");
    const auto failure = com::trap([&] {
        m_sSystemTag = systemTag;
        TraceAlways("ParameterManager --> InitParameter [" + systemTag + "] \r\n");
        ParameterListManager()->SetSystemTag(systemTag);
        m_sParameterDocument.reset();
        m_parameterDocumentSaid.reset();
        m_bRebuildParameters = true;
        takeKernelServices(userMessageService, schemaCache, std::move(container));

        TraceAlways("ParameterManager --> Init --> Setting  ResourceServer in PLM" + forTag(systemTag));
        if (!m_objResourceServer)
            TraceAlways("ParameterManager --> before Assigning m_objResourceServer Is nothing" + forTag(systemTag));
        else
            TraceAlways("ParameterManager --> before Setting ResourceServer in PLM --> m_objResourceServer.languageId : " +
                        std::to_string(m_objResourceServer->LanguageId()) + forTag(systemTag));
        ParameterListManager()->SetResourceServer(m_objResourceServer);
        TraceAlways("ParameterManager --> Assigned m_globalresourceserver = m_objResourceServer" + forTag(systemTag));

        // Whether a schema registers is found out where a document needs it.
        for (const char* schema : kSchemaFiles)
            m_objSchemaCache->AddSchema(m_sSchemaPath + schema);

        const std::string path = projectRelatedPath();
        TraceAlways("ParameterManager -->  IDtmCustomizedParameter_InitParameter --> Step2" + path);
        checkProjectFolder(path);
        TemplateHandling();
        restoreDataSet(chooseCommunication(communicationKernels));
        TraceAlways("ParameterManager -->  IDtmCustomizedParameter_InitParameter --> Step3");
        InitRetryValues();
        ReadDisconnectHandling();
        TraceAlways("ParameterManager <-- InitParameter [" + systemTag + "] ");
    });
    // The data set as loaded is the one the frame stored: only a change from here on is news.
    com::resumeNext([&] { m_announcedChanges = ParameterListManager()->Changes(); });
    if (!failure)
        return;
    TraceAlways("ParameterManager --> Failed With Err: " + failure->description() + " For: [" + systemTag + "] ");
    Trace("ParameterManager <-- InitParameter FAILED: [" + systemTag + "] " + failure->description(),
          ServiceType::allSupport);
    reportError(resourceText(kInitialisationFailed));
}

void ParameterManager::takeKernelServices(const std::shared_ptr<plinth::UserMessageService>& userMessageService,
                                          const std::shared_ptr<xml::SchemaCache>& schemaCache,
                                          std::weak_ptr<fdt::IFdtContainer> container) {
    const auto dtmKernel = kernel();
    m_objIDtm = std::static_pointer_cast<fdt::IDtm>(dtmKernel);
    m_objMessageHandler = std::static_pointer_cast<plinth::PlinthDtmMessageHandler>(dtmKernel);
    m_objControlSupport = std::static_pointer_cast<plinth::DtmControlSupport>(dtmKernel);
    m_objAuditTrail = std::static_pointer_cast<plinth::AuditTrailSink>(dtmKernel);
    m_objUserMessageService = userMessageService;
    m_objSchemaCache = schemaCache;
    m_Fdt_container = container;
    m_objTopology = std::dynamic_pointer_cast<fdt::IFdtTopology>(container.lock());
    m_objFunctionManager = std::dynamic_pointer_cast<PandevDtm::FunctionManager>(dtmKernel->FunctionManager());
    m_objResourceServer = dtmKernel->ResourceServer();
}

std::string ParameterManager::projectRelatedPath() const {
    return com::required(m_objFunctionManager.lock(), "ParameterManager", "The DTM has no function catalogue")
        ->ProjectRelatedPath();
}

void ParameterManager::checkProjectFolder(const std::string& path) {
    // Start-up goes on either way: the DTM works, only what it writes there is lost.
    if (const auto failure = path.empty() ? std::nullopt : writeCheckFailure(path)) {
        Trace("ParameterManager --> InitParameter FAILED: Project Related Path has no write access",
              ServiceType::allSupport);
        // A folder the user may write that still takes nothing (a full disk) is said in the
        // system's words: "no write access" would send the user looking at rights it has.
        const long number = failure->number();
        if (number == com::err::PermissionDenied || number == com::err::PathNotFound)
            reportError("Error Message InitParameters: Project Related Path (" + path + ") has no write access!");
        else
            reportError("Error Message InitParameters: Project Related Path (" + path + ") cannot be written: " +
                        failure->description());
    } else if (path.empty() && !CheckWriteOnAppPath()) {
        Trace("ParameterManager --> InitParameter FAILED: No Project Related Path ", ServiceType::allSupport);
        reportError("Error Message InitParameters: No Project Related Path");
    }
}

bool ParameterManager::chooseCommunication(
    const std::vector<std::weak_ptr<plinth::Communication>>& communicationKernels) {
    // The last kernel that speaks HART is the one; none leaves the one held.
    bool found = false;
    for (const auto& weak : communicationKernels) {
        auto candidate = weak.lock();
        if (candidate && candidate->SupportedProtocol() == PandevComm::HARTComm::HartProtocolId) {
            m_objCommunication = candidate;
            found = true;
        }
    }
    return found;
}

void ParameterManager::restoreDataSet(bool withHartCommunication) {
    // Without HART the data set waits, untouched, for a start-up that offers it.
    if (!withHartCommunication) {
        m_sLastErrorMessage = resourceText(kNoHartCommunication);
        reportError(m_sLastErrorMessage);
        return;
    }
    if (m_pendingDataSet) {
        loadPendingDataSet();
        return;
    }
    BuildDefaultParameterDocument();
    DataSetState(1);
}

void ParameterManager::loadPendingDataSet() {
    // Read, checked and given the current variable names of an older revision when it was handed in.
    const auto loaded = std::move(m_pendingDataSet);
    m_objDtmParameter = loaded;
    takeDeviceType(loaded->DtmDeviceType());
    const auto part = com::required(loaded->DtmParameter(), "ParameterManager", "The data set has no device part");
    const auto offline = ParameterListManager();
    const auto variables = part->Variables();
    if (variables) {
        // Typed first, the list meets the values with the definitions of their device type and
        // follows the shared definition of that type, instead of building one of its own from
        // values under names it does not know yet. A typed DTM compares the identity afterwards,
        // and an identity that cannot be read is left to that comparison as well.
        const auto commands = GenericCommandManager();
        if (commands->ManufacturerID() <= 0 || commands->DeviceTypeID() <= 0)
            com::resumeNext([&] { setCommandDeviceType(variables->DtmVariables().get()); });
        {
            // The values keep the origins the data set's own record gives them.
            const ParameterListManager::OriginScope stored(*offline, std::nullopt);
            offline->SetParameterList(*variables->DtmVariables(), false);
        }
        const auto dropped = offline->TakeStoredOrigins();
        if (dropped.count > 0 && m_objUserMessageService)
            m_objUserMessageService->ShowWarning(
                "The stored data set's record of where its values came from held entries that were dropped; their "
                "values are taken as from a data set without a record: " +
                    dropped.text() + ".",
                m_sSystemTag);
    }
    const auto revision = offline->GetValueByName("UNIV_CMD_REV");
    const auto profile = offline->GetValueByName("DEVICE_PROFILE");
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_InitParameter --> Start --> Set HART VERSION --> "
                "UNIV_CMD_REV Val " +
                com::CStr(revision) + com::CStr(profile));
    offline->GetInstanceofHARTVersion()->SetHARTVersion(com::CInt(revision), com::CInt(profile));
    // A revision the data set read is its device's; one a document brought is no device's word.
    offline->GetInstanceofHARTVersion()->ToldByDevice(offline->OriginOf("UNIV_CMD_REV").kind == ValueOrigin::Read);
    bool tagRefused = false;
    if (variables) {
        // A value no user could have entered (a file of an older build, or edited by hand), and
        // one the device's revision has no command for, is named and never written. The device
        // part's tag is judged as the variable it stands for: one its field cannot hold is named,
        // and the TAG variable keeps the value stored for it.
        auto refused = offline->HoldRefusedAsNoValue(*variables->DtmVariables());
        if (!part->tag().empty() && part->tag() != kNoValueMark)
            if (std::string why = offline->Refusal("TAG", com::Variant(part->tag()), offline->GetTypeByName("TAG"));
                !why.empty()) {
                refused.push_back(std::move(why));
                tagRefused = true;
            }
        // The address the DTM connects with is its own value, never judged as a device's: one
        // outside the addresses HART gives (a file of an older build) would fail every connect
        // unsaid. The frame gives another in the device part of a document.
        if (std::string why = StorableValueRefusal(
                CreateVariable("POLL_ADDR", fdt::fdt_byte, offline->GetValueByName("POLL_ADDR")));
            !why.empty())
            refused.push_back(why + " The DTM connects to no device until it is given another polling address.");
        if (!refused.empty() && m_objUserMessageService)
            m_objUserMessageService->ShowWarning(
                "The stored data set holds values their variables cannot take; each is held as no value and not "
                "written: " +
                    com::Join(refused, " "),
                m_sSystemTag);
        // The stored clock is the device's as last read, or as the user left it and saved: a
        // change from here on is the user's.
        m_clockAsRead = clockOfDataSet();
    }
    if (!tagRefused)
        SetTagVariable(part->tag());
    setCommandDeviceType();
    if (variables) {
        keepUndescribedValues(*variables->DtmVariables());
        reshapeStoredValues();
    }
    DataSetState(4);
}

void ParameterManager::keepUndescribedValues(const fdt::DtmVariableList& stored) {
    auto& offline = *ParameterListManager();
    // Read without making the variables: those the definitions describe stay shared.
    std::unordered_set<std::string> undescribed;
    offline.ReadEachParameter([&](CommandArgs::CXML_Parameter& parameter) {
        // A variable of the definitions is carried by a command or is one of the DTM's own.
        if (!parameter.internal() && parameter.Commands()->Count() == 0 && !parameter.persistent() &&
            parameter.DtmVariable())
            undescribed.insert(parameter.DtmVariable()->name());
    });
    std::vector<std::string> names;
    for (const auto& variable : stored) {
        if (!variable || !undescribed.contains(variable->name()))
            continue;
        const auto parameter = offline.GetParameterByName(variable->name());
        if (!parameter)
            continue;
        parameter->persistent(true);
        names.push_back(variable->name());
    }
    if (names.empty() || !m_objUserMessageService)
        return;
    m_objUserMessageService->ShowWarning(
        "The data set holds values the definitions no longer describe: " + com::Join(names, ", "), m_sSystemTag);
}

std::unordered_set<std::string> ParameterManager::keptAsideNames() {
    const auto definitions = GenericCommandManager();
    std::unordered_set<std::string> names;
    for (auto& value : ParameterListManager()->ValuesOfOtherShape(
             [&](std::string_view name) { return definitions->DefinedShape(name); }))
        names.insert(std::move(value.name));
    return names;
}

void ParameterManager::reshapeStoredValues(const std::unordered_set<std::string>& told) {
    auto& offline = *ParameterListManager();
    const auto definitions = GenericCommandManager();
    std::vector<std::string> kept;
    for (const auto& value :
         offline.ValuesOfOtherShape([&](std::string_view name) { return definitions->DefinedShape(name); })) {
        if (const auto converted =
                detail::ValueInShape(offline.ReadVariableByName(value.name), value.stored, value.now)) {
            offline.TakeShape(value.name, *converted, value.now);
            continue;
        }
        if (!told.contains(value.name))
            kept.push_back(value.name + " (stored as " + ShapeText(value.stored) + ", now " + ShapeText(value.now) +
                           ")");
    }
    if (kept.empty() || !m_objUserMessageService)
        return;
    m_objUserMessageService->ShowWarning("The data set holds values stored under other definitions; they are kept and "
                                         "not written to the device: " +
                                             com::Join(kept, ", ") + ".",
                                         m_sSystemTag);
}

void ParameterManager::setCommandDeviceType(const fdt::DtmVariableList* loaded) {
    auto& offline = *ParameterListManager();
    constexpr std::array<std::string_view, 4> kIdentity = {"MFR_ID", "MFR_DEVICE_TYP", "UNIV_CMD_REV", "MFR_ID_CODE"};
    std::array<std::shared_ptr<fdt::DtmVariable>, kIdentity.size()> carried;
    if (loaded) {
        for (const auto& variable : *loaded) {
            if (!variable)
                continue;
            const auto name = std::find(kIdentity.begin(), kIdentity.end(), variable->name());
            if (name != kIdentity.end())
                carried[static_cast<size_t>(name - kIdentity.begin())] = variable;
        }
    }
    const auto valueOf = [&](size_t index) {
        return com::CLng(carried[index] ? GetVariableValue(carried[index]) : offline.GetValueByName(kIdentity[index]));
    };
    const int32_t manufacturer = valueOf(0);
    const int32_t deviceType = valueOf(1);
    // From revision 7 on the expanded manufacturer code names the manufacturer.
    const bool withIdCode = valueOf(2) == kParameterManagerStartupRevisionWithIdCode;
    // A data set that never saw the device names it by its device type.
    const bool identified = manufacturer != 0 && deviceType != 0;
    int32_t manufacturerId = withIdCode ? valueOf(3) : identified ? manufacturer : m_objDeviceType->manufacturerId();
    int32_t deviceTypeId = identified ? deviceType : m_objDeviceType->deviceTypeId();
    GenericCommandManager()->SetDeviceType(manufacturerId, deviceTypeId, m_sDeviceTypeVersion);
}

// --- templates ---

void ParameterManager::TemplateHandling() {
    TraceAlways("ParameterManager --> TemplateHandling --> Start1");
    const auto failure = com::trap([&] {
        TraceAlways("ParameterManager TemplateHandling");
        const std::string state = GetServiceEntry("TemplateInit");
        const std::string folder = projectRelatedPath();
        if (state == "0") {
            if (!CopyTemplatesToProjectRelatedPath())
                return;
            SetServiceEntry("TemplateInit", "1");
            if (SetServiceEntry("LibraryPath", folder)) {
                Trace("ParameterManager TemplateHandling LibraryPath: " + folder, ServiceType::allSupport);
            } else {
                Trace("ParameterManager TemplateHandling LibraryPath FAILED: No Library Path set in Registry.",
                      ServiceType::allSupport);
                reportError("Error Message InitParameters: No Library Path set in Registry!");
            }
        } else if (state == "1" && GetServiceEntry("LibraryPath") != folder) {
            // Another project folder: it gets the templates too; a failure tries again next time.
            if (CopyTemplatesToProjectRelatedPath()) {
                SetServiceEntry("TemplateInit", "1");
                SetServiceEntry("LibraryPath", folder);
            } else {
                SetServiceEntry("TemplateInit", "0");
                Trace("ParameterManager TemplateHandling CopyTemplatesToProjectRelatedPath FAILED.",
                      ServiceType::allSupport);
            }
        }
    });
    TraceAlways("ParameterManager --> TemplateHandling --> End");
    if (failure)
        Trace("ParameterManager TemplateHandling FAILED: " + failure->description(), ServiceType::allSupport);
}

bool ParameterManager::CopyTemplatesToProjectRelatedPath() {
    TraceAlways("ParameterManager CopyTemplatesToProjectRelatedPath ");
    std::string folder;
    const auto failure = com::trap([&] {
        folder = projectRelatedPath();
        if (!CheckWriteOnPath(folder)) {
            Trace("ParameterManager CopyTemplatesToProjectRelatedPath FAILED: " + folder + " is ReadOnly",
                  ServiceType::allSupport);
            com::raise(com::err::PermissionDenied, "ParameterManager", folder + " is ReadOnly");
        }
        DefinitionTemplates::CopyInto(folder, kTemplateKinds);
    });
    if (!failure)
        return true;
    reportTemplateFailure(folder, failure->description());
    return false;
}

void ParameterManager::reportTemplateFailure(const std::string& projectFolder, const std::string& description) {
    if (!m_objResourceServer) {
        Trace("ParameterManager CopyTemplatesToProjectRelatedPath FAILED: " + description, ServiceType::allSupport);
        return;
    }
    // The text serves the function catalogue too, which fills "%1 " the same way.
    const std::string lines = "\r\n" + projectFolder + "\r\n";
    const std::string text = com::Replace(com::Replace(resourceText(kProjectFolderUnusable), "#1 ", lines), "%1 ", lines);
    reportError(text);
    if (m_objUserMessageService && m_objUserMessageService->MayShowDialogs())
        m_objUserMessageService->ShowMessage(text, m_sSystemTag);
    Trace("ParameterManager CopyTemplatesToProjectRelatedPath FAILED: " + text, ServiceType::allSupport);
}

// --- write checks ---

void ParameterManager::writeTestFile(const std::string& folder) {
    const auto file = os::nativePath(folder) / std::string(kTestFile);
    // A probe that could be made but not written (a full disk) is removed all the same.
    const auto failure = com::trap([&] { os::appendLine(file, "Check"); });
    com::resumeNext([&] { os::deleteFile(file); });
    if (failure)
        com::raise(failure->number(), failure->source(), failure->description());
}

bool ParameterManager::CheckWriteOnPath(const std::string& sPath) { return !writeCheckFailure(sPath); }

std::optional<com::Error> ParameterManager::writeCheckFailure(const std::string& sPath) {
    TraceAlways("ParameterManager --> CheckWriteOnPath Started");
    std::optional<com::Error> failure;
    if (!os::folderExists(os::nativePath(sPath))) {
        failure = com::Error(com::err::PathNotFound, "ParameterManager");
    } else if ((failure = com::trap([&] { writeTestFile(sPath); }))) {
        // The cause alone: the report names the folder.
        const std::string named = ": " + (os::nativePath(sPath) / std::string(kTestFile)).string();
        if (std::string cause = failure->description(); cause.ends_with(named)) {
            cause.resize(cause.size() - named.size());
            failure = com::Error(failure->number(), failure->source(), cause);
        }
    }
    if (failure)
        Trace("ParameterManager --> CheckWriteOnPath Failed", ServiceType::allSupport);
    else
        TraceAlways("ParameterManager --> CheckWriteOnPath Ended");
    return failure;
}

bool ParameterManager::CheckWriteOnAppPath() {
    TraceAlways("ParameterManager --> CheckWriteOnAppPath");
    Trace("APP_Path = " + os::programFolder(), ServiceType::performanceSupport);
    const bool writable = com::resumeNext([&] {
        const std::string target = os::programFolder() + "\\DTM\\HART";
        os::createFolderChain(os::nativePath(target));
        writeTestFile(target);
        TraceAlways("ParameterManager <-- CheckWriteOnAppPath");
    });
    if (!writable)
        Trace("ParameterManager <-- CheckWriteOnAppPath FAILED", ServiceType::performanceSupport);
    return writable;
}

} // namespace PandevDtm
