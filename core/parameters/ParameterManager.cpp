#include "core/parameters/ParameterManager.h"

#include "core/device/AuditTrailGenerator.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/GenericCommandManager.h"

#include "PandevComm/HARTComm.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/DtmDeviceType.h"
#include "plinth/AuditTrailSink.h"
#include "plinth/Communication.h"
#include "plinth/PlinthDtmMain.h"

namespace PandevDtm {

namespace {
constexpr const char* kNoDataSet = "The DTM has no data set yet";
constexpr const char* kGenericDeviceName = "DefaultHARTDevice";
} // namespace

ParameterManager::ParameterManager() = default;

ParameterManager::~ParameterManager() {
    m_objCommandGenerator.reset();
    if (m_objGenericCommandManager) {
        m_objGenericCommandManager->Release();
        m_objGenericCommandManager.reset();
        TraceAlways("ParameterManager --> Class_Terminate --> GenericCommandManager");
    }
    // Dropped without Release: the sequencer lets go of what it holds when it goes.
    TraceAlways("ParameterManager --> Class_Terminate --> CommandSequencer");
    m_objCommandSequencer.reset();
    TraceAlways("ParameterManager --> Class_Terminate --> CommandEvaluator");
    m_objCommandEvaluator.reset();
}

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
    return list(m_objParameterListManager, "Offline");
}

std::shared_ptr<ParameterListManager> ParameterManager::OnlineParameterListManager() {
    return list(m_objOnlineParameterListManager, "Online");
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

bool ParameterManager::IsSILMode() {
    m_bSILMode = com::CBool(ParameterListManager()->GetValueByName("HART_READ_ONLY_MODE"));
    return m_bSILMode;
}

bool ParameterManager::Generic() const {
    if (!m_objDeviceType)
        return true;
    return m_objDeviceType->name() == kGenericDeviceName ||
           (m_objDeviceType->manufacturerId() == 0 && m_objDeviceType->deviceTypeId() == 0);
}

void ParameterManager::PutDeviceIDsInSDA(const DeviceIdentity&) {
    // The pending single-data-access requests are answered here once single data access exists.
    m_bWrongDevice = true;
}

void ParameterManager::WriteAuditTrailEntry(const std::string& text) {
    com::resumeNext([&] {
        const auto main = MainDtm();
        if (!main || !main->AuditTrailSupport())
            return;
        const auto sink = std::dynamic_pointer_cast<plinth::AuditTrailSink>(main->DtmKernel());
        if (!sink || !sink->AuditTrailBegin(m_sSystemTag))
            return;
        sink->AuditTrailWrite(m_sSystemTag, AuditTrailEvent(-1, text));
        sink->AuditTrailEnd(m_sSystemTag, true);
    });
}

bool ParameterManager::InvokeDisconnectIfNeeded() { return true; }

void ParameterManager::ResetCommandDefinitions() {}

std::string ParameterManager::GetDeviceStatus() { return {}; }

void ParameterManager::Abort() {}

std::string ParameterManager::Export() { return {}; }

bool ParameterManager::Import(const std::string&) { return false; }

void ParameterManager::InitParameter(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container,
                                     const std::vector<std::weak_ptr<plinth::Communication>>& communicationKernels,
                                     std::shared_ptr<plinth::UserMessageService> userMessageService,
                                     std::shared_ptr<xml::SchemaCache> schemaCache) {
    m_sSystemTag = systemTag;
    m_objContainer = std::move(container);
    m_objUserMessageService = std::move(userMessageService);
    m_objSchemaCache = std::move(schemaCache);
    m_objCommunication.reset();
    for (const auto& weak : communicationKernels) {
        auto kernel = weak.lock();
        if (kernel && kernel->SupportedProtocol() == PandevComm::HARTComm::HartProtocolId) {
            m_objCommunication = kernel;
            break;
        }
    }
}

std::string ParameterManager::GetParameters(const std::string&, const std::string&) { return {}; }

bool ParameterManager::SetParameters(const std::string&, const std::string&, const std::string&) { return false; }

std::string ParameterManager::GetPersistentParameters() {
    m_sErrorText = kNoDataSet;
    return {};
}

bool ParameterManager::SetPersistentParameters(const std::string&) {
    m_sErrorText = kNoDataSet;
    return false;
}

bool ParameterManager::Verify() { return false; }

bool ParameterManager::Compare(const std::string&) { return false; }

std::shared_ptr<com::Object> ParameterManager::GetChannels() { return nullptr; }

void ParameterManager::SetChannels(std::shared_ptr<com::Object>) {}

std::string ParameterManager::GetBusMasterConfiguration() { return {}; }

std::string ParameterManager::GetDocumentation(const std::string&) { return {}; }

std::string ParameterManager::GetErrorMessage() { return m_sErrorText; }

bool ParameterManager::Download(const std::string&, const std::string&) { return false; }

bool ParameterManager::Upload(const std::string&, const std::string&) { return false; }

bool ParameterManager::CancelOnline(const std::string&) { return false; }

std::string ParameterManager::CompareOnline() { return {}; }

std::string ParameterManager::GetChangedParameters() { return {}; }

bool ParameterManager::SetChangedParameters(const std::string&, const std::string&, const std::string&) {
    return false;
}

bool ParameterManager::SetDeviceType(const std::string&) { return false; }

std::string ParameterManager::Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback>) { return {}; }

void ParameterManager::Disconnect(const std::string&) {}

bool ParameterManager::ReadParameter(const std::string&, const std::string&, const std::string&) { return false; }

bool ParameterManager::WriteParameter(const std::string&, const std::string&, const std::string&) { return false; }

bool ParameterManager::ExecuteFunction(const std::string&, const std::string&, const std::string&) { return false; }

std::string ParameterManager::AccessInformation(const std::string&) { return {}; }

void ParameterManager::Abort(const std::string&) {}

std::string ParameterManager::AccessExtendedInformation(const std::string&, int16_t, int16_t) { return {}; }

} // namespace PandevDtm
