// The function catalogue's life, the kernel's calls and the requests without a page.
#include "core/dtm/FunctionManager.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/Trace.h"
#include "core/parameters/ParameterManager.h"

#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/FunctionCall.h"
#include "fdt/FunctionDocument.h"
#include "fdt/IFdtBulkData.h"
#include "fdt/OperationPhase.h"
#include "os/Files.h"
#include "os/Paths.h"
#include "plinth/IDtmCustomizedParameter.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/ResourceServer.h"
#include "plinth/UserMessageService.h"

namespace PandevDtm {

namespace {

constexpr const char* kFunctionManagerClassName = "FunctionManager";

// The kernel states that decide the list.
constexpr long kReadyWithoutCommunication = 5;
constexpr long kFunctionManagerCommunicationSet = 6;

// The pages that function 150 opens, by the list handed out last.
constexpr int32_t kConfiguration = 102;
constexpr int32_t kOnlineParameterization = 105;

std::string entered(std::string_view operation) {
    return com::concat({kFunctionManagerClassName, " --> ", operation, " "});
}
std::string left(std::string_view operation) {
    return com::concat({kFunctionManagerClassName, " <-- ", operation, " "});
}

// The object; a missing one raises 91, as a call on nothing would.
template <class T>
std::shared_ptr<T> required(std::shared_ptr<T> object, const char* what) {
    if (!object)
        com::raise(com::err::ObjectNotSet, kFunctionManagerClassName, what);
    return object;
}

} // namespace

FunctionManager::FunctionManager()
    : m_sResourcePath(os::programFolder() + "\\PandevResources"),
      m_objFunctionDocument(std::make_shared<fdt::FunctionDocument>()) {
    MemoryCountInitialized(kFunctionManagerClassName);
}

FunctionManager::~FunctionManager() {
    com::resumeNext([] {
        TraceAlways("FunctionManager --> Class_Terminate");
        TraceAlways("FunctionManager <-- Class_Terminate");
        MemoryCountTerminated(kFunctionManagerClassName);
    });
}

// --- services ---

std::shared_ptr<Main> FunctionManager::requireMain() const {
    return required(m_mainDtm.lock(), "The function catalogue has no DTM object");
}

std::shared_ptr<plinth::PlinthDtmMain> FunctionManager::kernel() const {
    return required(requireMain()->DtmKernel(), "The DTM has no kernel");
}

std::shared_ptr<plinth::PlinthDtmMessageHandler> FunctionManager::messageHandler() const {
    return required(m_objMessageHandler.lock(), "The function catalogue has no message handler");
}

std::shared_ptr<plinth::IDtmCustomizedParameter> FunctionManager::customizedParameter() const {
    return required(kernel()->CustomizedParameter(), "The DTM has no parameter manager");
}

std::shared_ptr<ParameterManager> FunctionManager::parameterManager() const {
    return required(std::dynamic_pointer_cast<ParameterManager>(customizedParameter()),
                    "The DTM has no parameter manager");
}

std::shared_ptr<ParameterListManager> FunctionManager::offlineVariables() const {
    return parameterManager()->ParameterListManager();
}

std::string FunctionManager::resourceText(long number) const {
    return m_objResourceServer ? m_objResourceServer->GetText(number, m_sResourcePath) : std::string();
}

void FunctionManager::reportError(const std::string& text) const {
    if (auto handler = m_objMessageHandler.lock())
        handler->OnErrorMessage(m_sSystemTag, text);
}

void FunctionManager::traceFailure(std::string_view operation, const com::Error& failure) const {
    Trace(com::concat({kFunctionManagerClassName, " <-- ", operation, " FAILED: ", failure.description()}),
          ServiceType::allSupport);
}

// --- IDtmCustomizedFunctions ---

void FunctionManager::InitFunctions(const std::string& systemTag, const std::string& userParameter,
                                    std::shared_ptr<plinth::UserMessageService> userMessageService,
                                    std::shared_ptr<xml::SchemaCache> schemaCache) {
    m_sErrorText.clear();
    TraceAlways(entered("InitFunctions"));
    const auto failure = com::trap([&] {
        m_sSystemTag = systemTag;
        m_objUserMessageService = std::move(userMessageService);
        m_objSchemaCache = std::move(schemaCache);
        const auto dtmKernel = kernel();
        m_objMessageHandler = dtmKernel;
        m_objResourceServer = dtmKernel->ResourceServer();
        m_objBulkData = dtmKernel->BulkData();
        EvaluateUserInformation(userParameter);
        m_listState = kEmptyList;
        m_bInitialized = true;
        auto& known = thisThreadsCatalogues();
        std::erase_if(known, [](const auto& weak) { return weak.expired(); });
        known.push_back(std::static_pointer_cast<FunctionManager>(shared_from_this()));
    });
    if (failure) {
        traceFailure("InitFunctions", *failure);
        reportError(resourceText(1703));
        return;
    }
    TraceAlways(left("InitFunctions"));
}

std::string FunctionManager::GetFunctions(const std::string& operationPhase) {
    m_sErrorText.clear();
    TraceAlways(entered("GetFunctions"));
    if (!m_objSchemaCache)
        return listText(kEmptyList);
    std::string list;
    const auto failure = com::trap([&] {
        if (!m_bInitialized) {
            list = listText(kEmptyList);
            return;
        }
        std::shared_ptr<fdt::OperationPhase> phase;
        const bool read = fdt::OperationPhaseConverter().Read(operationPhase, phase, m_objSchemaCache);
        m_listState = read ? listDueForPhase(phase->operationPhase()) : listDueForState();
        list = listText(m_listState);
    });
    if (failure) {
        traceFailure("GetFunctions", *failure);
        reportError(resourceText(1702));
        return listText(kEmptyList);
    }
    TraceAlways(left("GetFunctions"));
    return list;
}

FunctionManager::ListState FunctionManager::listDueForState() const {
    switch (kernel()->State()) {
    case kReadyWithoutCommunication: return kOfflineList;
    case kFunctionManagerCommunicationSet: return kOnlineList;
    default: return kEmptyList;
    }
}

FunctionManager::ListState FunctionManager::listDueForPhase(int32_t operationPhase) const {
    switch (operationPhase) {
    case 2: return kOfflineList;
    case 3:
    case 4: return kOnlineList;
    default: return kernel()->State() == kFunctionManagerCommunicationSet ? kOnlineList : kOfflineList;
    }
}

std::string FunctionManager::listText(ListState list) {
    // A list built empty (a failed build) counts as not built.
    switch (list) {
    case kOfflineList:
        if (m_sOfflineList.empty())
            m_sOfflineList = BuildOfflineFunctions();
        return m_sOfflineList;
    case kOnlineList:
        if (m_sOnlineList.empty())
            m_sOnlineList = BuildOnlineFunctions();
        return m_sOnlineList;
    default:
        if (m_sEmptyList.empty())
            m_sEmptyList = BuildEmptyFunctions();
        return m_sEmptyList;
    }
}

void FunctionManager::StateChanged() {
    if (!m_bInitialized)
        return;
    TraceAlways(entered("StateChanged"));
    const auto failure = com::trap([&] {
        const ListState due = listDueForState();
        if (due == m_listState)
            return;
        m_listState = due;
        messageHandler()->OnFunctionsChanged(m_sSystemTag);
    });
    if (failure) {
        traceFailure("StateChanged", *failure);
        return;
    }
    TraceAlways(left("StateChanged"));
}

void FunctionManager::ResetFunctions() {
    m_sEmptyList.clear();
    m_sOnlineList.clear();
    m_sOfflineList.clear();
    m_screenFile.clear();
    m_screenFileState.clear();
    m_screenStateTold.clear();
    if (auto handler = m_objMessageHandler.lock())
        handler->OnFunctionsChanged(m_sSystemTag);
    // The other DTMs keep their lists; those built from a file that changed since are told so.
    const auto others = thisThreadsCatalogues();
    for (const auto& weak : others)
        if (const auto other = weak.lock(); other && other.get() != this)
            other->screenFileMayHaveChanged();
}

std::vector<std::weak_ptr<FunctionManager>>& FunctionManager::thisThreadsCatalogues() {
    thread_local std::vector<std::weak_ptr<FunctionManager>> known;
    return known;
}

std::string FunctionManager::fileState(const std::string& file) {
    const auto path = os::nativePath(file);
    const auto stamp = os::fileStamp(path);
    if (!stamp)
        return {};
    return path.string() + '\n' + std::to_string(stamp->size) + '\n' + std::to_string(stamp->written);
}

void FunctionManager::screenFileMayHaveChanged() {
    if (m_screenFile.empty())
        return;
    const std::string state = fileState(m_screenFile);
    if (state == m_screenFileState || state == m_screenStateTold)
        return;
    m_screenStateTold = state;
    if (!m_objUserMessageService)
        return;
    com::resumeNext([&] {
        m_objUserMessageService->ShowWarning("The screen descriptions file " + os::nativePath(m_screenFile).string() +
                                                 " changed on disk. This DTM keeps the functions it built from it "
                                                 "before until it builds them again.",
                                             m_sSystemTag);
    });
}

// --- requests without a page ---

bool FunctionManager::InvokeFunctionRequest(const std::string& invokeId, long functionId) {
    TraceAlways("FunctionManager --> IDtmCustomizedFunctions_InvokeFunctionRequest started");
    if (m_bRequestPending && functionId != kParameterize)
        return false;
    bool result = false;
    if (com::trap([&] { result = carryOut(invokeId, functionId); })) {
        reportError(resourceText(1704) + " " + invokeId);
        return false;
    }
    TraceAlways("FunctionManager --> IDtmCustomizedFunctions_InvokeFunctionRequest ended");
    return result;
}

bool FunctionManager::carryOut(const std::string& invokeId, long functionId) {
    switch (functionId) {
    case kDownload:
    case kUpload: return startSequence(invokeId, functionId);
    case kParameterize: return openParameterization(invokeId);
    default: return false;
    }
}

bool FunctionManager::startSequence(const std::string& invokeId, long functionId) {
    m_bRequestPending = true;
    m_sPendingInvokeId = invokeId;
    bool started = false;
    const auto failure = com::trap([&] {
        const auto parameter = customizedParameter();
        started = functionId == kDownload ? parameter->Download("FDT", invokeId) : parameter->Upload("FDT", invokeId);
    });
    // A sequence that did not start never reports its end; left pending, it would refuse every
    // later download and upload of the frame.
    if (!started)
        m_bRequestPending = false;
    if (failure)
        throw *failure;
    return started;
}

bool FunctionManager::openParameterization(const std::string& invokeId) {
    auto call = std::make_shared<fdt::FunctionCall>();
    call->setFunctionId(m_listState == kOfflineList ? kConfiguration : kOnlineParameterization);
    std::string text;
    if (!fdt::FunctionCallConverter().Write(call, text))
        return false;
    const auto handler = messageHandler();
    handler->OnOpenFunction(m_sSystemTag, text);
    handler->OnFunctionRequestFinished(invokeId, true);
    return true;
}

void FunctionManager::InvokeFunctionRequestFinished(bool result) {
    if (!m_bRequestPending)
        return;
    // Cleared first, so that the frame may request the next download or upload as soon as it
    // hears of this one's end.
    m_bRequestPending = false;
    com::resumeNext([&] { messageHandler()->OnFunctionRequestFinished(m_sPendingInvokeId, result); });
}

} // namespace PandevDtm
