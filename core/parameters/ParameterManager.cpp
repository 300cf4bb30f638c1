// The object itself: construction and destruction, the kernel's services, the sub-objects made
// on first use, the data-set locks, the read-only mode and the parent check.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/FunctionManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/PandevResources.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/MethodEntry.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/parameters/SingleDataAccessEntry.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmDeviceType.h"
#include "fdt/DtmInformation.h"
#include "fdt/DtmParameterDocument.h"
#include "fdt/IDtmInformation.h"
#include "fdt/IFdtTopology.h"
#include "fdt/SystemTagList.h"
#include "os/Debugger.h"
#include "os/Paths.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/KernelStateMachine.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerClassName = "ParameterManager";
constexpr long kTimeOutWaitMs = 5000;
constexpr long kSingleDataAccessWaitMs = 10;
constexpr long kParameterManagerCommunicationSet = static_cast<long>(plinth::KernelState::CommunicationSet);

std::string lockLine(std::string_view step, int16_t count) {
    return "ParameterManager --> " + std::string(step) + " --> m_iLockCount-->" + std::to_string(count);
}

} // namespace

ParameterManager::ParameterManager() {
    TraceAlways("ParameterManager --> Class_Initialize started");
    bEnableSilMode = true;
    m_objDtmParameter = std::make_shared<fdt::DtmParameterDocument>();
    m_sResourcePath = os::programFolder() + "\\PandevResources";
    m_sSchemaPath = os::programFolder() + "\\..\\XML\\";
    m_objChannels = std::make_shared<ChannelCollection>();
    m_colOnlineRequests = std::make_shared<RequestCollection>();
    m_colDisconnectInvokeIDs = std::make_shared<RequestCollection>();
    m_colMethodEntries = std::make_shared<MethodCollection>();
    m_colDataAccessClients = std::make_shared<ClientCollection>();
    m_colSDARequests = std::make_shared<SingleDataAccessCollection>();
    m_colNotImplementedCommands = std::make_shared<com::Collection<int16_t>>();

    m_TimeOut_Queue = std::make_shared<plinth::DeferredCallQueue>();
    os::Debugger::output("Before Setting TIme to 5000: m_TimeOut_Queue.TimeToWait val is " +
                         std::to_string(m_TimeOut_Queue->TimeToWait()));
    m_TimeOut_Queue->SetTimeToWait(kTimeOutWaitMs);
    os::Debugger::output("After Setting TIme to 5000: m_TimeOut_Queue.TimeToWait val is " +
                         std::to_string(m_TimeOut_Queue->TimeToWait()));
    m_SDA_Queue = std::make_shared<plinth::DeferredCallQueue>();
    m_SDA_Queue->SetTimeToWait(kSingleDataAccessWaitMs);

    m_objInvokeIdGenerator = std::make_shared<plinth::InvokeIdGenerator>();
    m_iRetryCounter = 0;
    TraceAlways("ParameterManager --> Class_Initialize Ended");
    MemoryCountInitialized(kParameterManagerClassName);
}

ParameterManager::~ParameterManager() {
    const std::string forTag = "for [" + m_sSystemTag + "] ";
    TraceAlways("ParameterManager --> Class_Terminate --> Start");
    Trace("ParameterManager --> Class_Terminate", ServiceType::debugSupport);
    TraceAlways("ParameterManager --> Class_Terminate " + forTag);
    m_objDtmParameter.reset();
    m_objChannels.reset();
    // A page may still hold the list; it must not keep the kernel's resource server.
    if (m_objParameterListManager)
        m_objParameterListManager->SetResourceServer(nullptr);
    TraceAlways("ParameterManager --> Assigned m_globalresourceserver = Nothing " + forTag);
    if (m_objGenericCommandManager) {
        m_objGenericCommandManager->Release();
        m_objGenericCommandManager.reset();
        TraceAlways("ParameterManager --> Class_Terminate --> GenericCommandManager");
    }
    m_TimeOut_Queue.reset();
    m_SDA_Queue.reset();
    m_colOnlineRequests.reset();
    m_colDisconnectInvokeIDs.reset();
    m_colDataAccessClients.reset();
    m_colSDARequests.reset();
    m_colMethodEntries.reset();
    // Dropped without Release: the sequencer lets go of what it holds when it goes.
    TraceAlways("ParameterManager --> Class_Terminate --> CommandSequencer");
    m_objCommandSequencer.reset();
    TraceAlways("ParameterManager --> Class_Terminate --> CommandEvaluator");
    m_objCommandEvaluator.reset();
    m_offlineListChanged.disconnect();
    m_offlineListRemoved.disconnect();
    m_objParameterListManager.reset();
    m_objOnlineParameterListManager.reset();
    m_objCommandGenerator.reset();
    MemoryCountTerminated(kParameterManagerClassName);
    Trace("ParameterManager <-- Class_Terminate", ServiceType::debugSupport);
    TraceAlways("ParameterManager --> Class_Terminate --> End");
}

// --- services ---

std::shared_ptr<plinth::PlinthDtmMain> ParameterManager::kernel() const {
    const auto main = com::required(MainDtm(), kParameterManagerClassName, "The parameter manager has no DTM object");
    return com::required(main->DtmKernel(), kParameterManagerClassName, "The DTM object has no kernel");
}

std::shared_ptr<plinth::NoticeQueue> ParameterManager::notices() const {
    const auto main = MainDtm();
    const auto dtm = main ? main->DtmKernel() : nullptr;
    return dtm ? dtm->Notices() : nullptr;
}

std::string ParameterManager::resourceText(long number) const {
    return m_objResourceServer ? m_objResourceServer->GetText(number, m_sResourcePath) : std::string();
}

void ParameterManager::reportError(const std::string& text) const {
    if (auto handler = m_objMessageHandler.lock())
        handler->OnErrorMessage(m_sSystemTag, text);
    else
        os::Debugger::output("ParameterManager: no kernel for the error message [" + m_sSystemTag + "] " + text);
}

void ParameterManager::MainDtm(const std::shared_ptr<Main>& main) {
    if (m_mainDtm.expired())
        m_mainDtm = main;
}

// --- sub-objects ---

const std::shared_ptr<ParameterListManager>& ParameterManager::list(std::shared_ptr<PandevDtm::ParameterListManager>& held,
                                                                  const char* name) {
    if (!held) {
        auto created = std::make_shared<PandevDtm::ParameterListManager>();
        created->Initialize(m_objSchemaCache);
        created->ListName(name);
        held = std::move(created);
    }
    return held;
}

std::shared_ptr<ParameterListManager> ParameterManager::ParameterListManager() {
    if (!m_objParameterListManager) {
        list(m_objParameterListManager, "Offline");
        m_offlineListChanged = m_objParameterListManager->ParameterChanged.connect(
            [this](const ChangedVariablesText& document, const std::shared_ptr<fdt::VariablesDocument>& variables) {
                m_objParameterListManager_ParameterChanged(document, variables);
            });
        m_offlineListRemoved = m_objParameterListManager->ParameterRemoved.connect(
            [this] { m_objParameterListManager_ParameterRemoved(); });
    }
    return m_objParameterListManager;
}

std::shared_ptr<ParameterListManager> ParameterManager::OnlineParameterListManager() {
    if (!m_objOnlineParameterListManager)
        list(m_objOnlineParameterListManager, "Online")->AuditsChanges(false);
    return m_objOnlineParameterListManager;
}

std::shared_ptr<GenericCommandManager> ParameterManager::GenericCommandManager() {
    if (!m_objGenericCommandManager) {
        // Kept even when its start fails, as every sub-object is: the failure has been shown.
        m_objGenericCommandManager = std::make_shared<PandevDtm::GenericCommandManager>();
        m_objGenericCommandManager->Initialize(m_objSchemaCache, ParameterListManager(), MainDtm());
    }
    return m_objGenericCommandManager;
}

std::shared_ptr<CommandGenerator> ParameterManager::CommandGenerator() {
    if (!m_objCommandGenerator) {
        auto generator = std::make_shared<PandevDtm::CommandGenerator>();
        generator->CommandManager(GenericCommandManager());
        m_objCommandGenerator = std::move(generator);
    }
    return m_objCommandGenerator;
}

std::shared_ptr<CommandSequencer> ParameterManager::CommandSequencer() {
    if (!m_objCommandSequencer) {
        // Kept even when its start fails, as every sub-object is.
        m_objCommandSequencer = std::make_shared<PandevDtm::CommandSequencer>();
        m_objCommandSequencer->LeaveOut(m_colNotImplementedCommands);
        m_objCommandSequencer->Initialize(m_sSystemTag, m_objSchemaCache, m_objUserMessageService, *this,
                                          communication(), MainDtm());
    }
    return m_objCommandSequencer;
}

std::shared_ptr<CommandEvaluator> ParameterManager::CommandEvaluator() {
    if (!m_objCommandEvaluator) {
        auto evaluator = std::make_shared<PandevDtm::CommandEvaluator>();
        evaluator->Initialize(m_sSystemTag, m_objSchemaCache, m_objUserMessageService, MainDtm());
        m_objCommandEvaluator = std::move(evaluator);
    }
    return m_objCommandEvaluator;
}

// --- locks ---

bool ParameterManager::IncrementLocks() {
    TraceAlways(lockLine("IncrementLocks --> Start", m_iLockCount));
    bool granted = true;
    if (m_iLockCount <= 0)
        granted = com::required(m_objControlSupport.lock(), kParameterManagerClassName, "The data set cannot be locked without the kernel")
                      ->LockRequest();
    if (granted) {
        if (m_iLockCount == INT16_MAX)
            com::raise(com::err::Overflow, kParameterManagerClassName);
        ++m_iLockCount;
    }
    TraceAlways(lockLine("IncrementLocks --> End", m_iLockCount));
    return granted;
}

bool ParameterManager::DecrementLocks() {
    if (m_iLockCount <= 0)
        return true;
    TraceAlways(lockLine("DecrementLocks --> Start", m_iLockCount));
    --m_iLockCount;
    bool result = true;
    if (m_iLockCount == 0) {
        const auto support =
            com::required(m_objControlSupport.lock(), kParameterManagerClassName, "The data set cannot be unlocked without the kernel");
        auto offline = ParameterListManager();
        if (offline->ParametersAreDirty()) {
            TraceAlways("ParameterManager --> DecrementLocks --> ParametersAreDirty");
            if (support->SaveRequest()) {
                TraceAlways("ParameterManager --> DecrementLocks --> Initiate SaveRequest");
                offline->ResetDirtyFlags();
                m_objDtmParameter->setDataSetState(1);
                m_objDtmParameter->setStorageState(1);
            }
        }
        support->UnlockRequest();
    }
    TraceAlways(lockLine("DecrementLocks --> End", m_iLockCount));
    return result;
}

// --- read-only mode, revision, parent ---

bool ParameterManager::IsSILMode() {
    m_bSILMode = com::CBool(ParameterListManager()->GetValueByName("HART_READ_ONLY_MODE"));
    return m_bSILMode;
}

bool ParameterManager::HART6Support() {
    return com::CDbl(ParameterListManager()->GetValueByName("UNIV_CMD_REV")) == 6.0;
}

bool ParameterManager::IsParentQX512() {
    long state = 0;
    com::resumeNext([&] { state = kernel()->State(); });
    if (state != kParameterManagerCommunicationSet)
        m_bParentCheckedNegative = false;
    if (m_bParentCheckedNegative)
        return false;
    std::string parentName;
    if (!parentIsSafetyModule(parentName))
        return false;
    const bool safety = IsParentSafetyModule(parentName);
    m_bParentIsSafetyModule = safety;
    if (state == kParameterManagerCommunicationSet)
        m_bParentCheckedNegative = !safety;
    return safety;
}

// The name of the parent DTM in the frame's topology; False when a step fails, so that the
// remembered answer stays as it was.
bool ParameterManager::parentIsSafetyModule(std::string& parentName) {
    const auto topology = m_objTopology.lock();
    std::string parentNodes;
    com::resumeNext([&] { parentNodes = topology ? topology->GetParentNodes(m_sSystemTag) : std::string(); });
    std::shared_ptr<fdt::SystemTagList> parents;
    fdt::TopologyConverter topologyConverter;
    if (!topologyConverter.Read(parentNodes, parents, m_objSchemaCache))
        return false;
    const std::string parentTag = parents->SystemTags()->Count() > 0 ? parents->SystemTags()->Item(1)->systemTag() : "";
    if (parentTag.empty())
        return false;
    std::string information;
    com::resumeNext([&] {
        const auto parent = std::dynamic_pointer_cast<fdt::IDtmInformation>(topology->GetDtmForSystemTag(parentTag));
        if (parent)
            information = parent->GetInformation("FDT");
    });
    com::resumeNext([&] { topology->ReleaseDtmForSystemTag(parentTag); });
    std::shared_ptr<fdt::DtmInformation> parent;
    fdt::DtmInformationConverter informationConverter;
    if (!informationConverter.Read(information, parent, m_objSchemaCache))
        return false;
    const auto version = parent->VersionInformation();
    parentName = version ? version->name() : std::string();
    return true;
}

// --- small helpers for the other operations ---

int16_t ParameterManager::DeviceTypeMajorVersion() const { return MajorVersionNumber(m_sDeviceTypeVersion); }

void ParameterManager::NoticeUnusedDeviceFiles(std::string_view kind, std::string_view folder, int32_t manufacturerId,
                                               int32_t deviceType, std::string_view versionText,
                                               std::string_view closing) {
    if (!m_objResourceServer || !m_objUserMessageService)
        return;
    const auto languageId = static_cast<int16_t>(m_objResourceServer->LanguageId());
    const auto defaultLanguageId = static_cast<int16_t>(m_objResourceServer->DefaultLanguageId());
    const std::string lines =
        m_unusedFiles.newLines(kind, folder, manufacturerId, deviceType, languageId, defaultLanguageId, versionText);
    if (lines.empty())
        return;
    m_objUserMessageService->ShowWarning(closing.empty() ? lines : lines + "\r\n" + std::string(closing), m_sSystemTag);
}

std::shared_ptr<fdt::CommunicationError> ParameterManager::NewErrorObject(int32_t kind, const std::string& text) {
    auto error = std::make_shared<fdt::CommunicationError>();
    error->setErrorCode(kind);
    error->setDescription(text);
    error->setTag(com::CStr(ParameterListManager()->GetValueByName("TAG")));
    return error;
}

void ParameterManager::SetTagVariable(const std::string& tag) {
    com::resumeNext([&] {
        fdt::DtmVariableList variables;
        variables.Add(CreateVariable("TAG", fdt::fdt_packedAscii, com::Variant(tag)));
        ParameterListManager()->SetParameterList(variables, false);
    });
}

bool ParameterManager::isGenericType(const fdt::DtmDeviceType& type) {
    const auto version = type.VersionInformation();
    const std::string name = version ? version->name() : std::string();
    return name == GetServiceEntry("DeviceName") || name == "DefaultHARTDevice" ||
           (type.manufacturerId() == 0 && type.deviceTypeId() == 0);
}

void ParameterManager::takeDeviceType(std::shared_ptr<fdt::DtmDeviceType> type) {
    m_objDeviceType = com::required(std::move(type), kParameterManagerClassName, "The data set names no device type");
    const auto version = m_objDeviceType->VersionInformation();
    m_sDeviceTypeVersion = version ? version->version() : std::string();
    m_bGeneric = isGenericType(*m_objDeviceType);
}

} // namespace PandevDtm
