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

#include <map>
#include <optional>
#include <utility>
#include <vector>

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
    leaveScreenFile();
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
    leaveScreenFile();
    m_screenFileState.clear();
    m_screenStateTold.clear();
    if (auto handler = m_objMessageHandler.lock())
        handler->OnFunctionsChanged(m_sSystemTag);
    // The other DTMs keep their lists; those built from a file that changed since are told so.
    tellReadersOfChangedScreenFiles();
}

// The catalogues of one thread that built their lists from a screen descriptions file, by the
// file, in the order they read it, with the file's state when a reset last looked at it (none:
// look at the next reset). A reset looks at each file once and visits only the catalogues of a
// file that changed, so it costs the same however many DTMs the frame holds. The catalogues on
// it hold the table, so it stays for the last of them to leave, however late that is.
struct FunctionManager::ScreenFileReaders {
    struct File {
        std::optional<std::string> lookedAt;
        std::map<uint64_t, std::weak_ptr<FunctionManager>> readers;
    };
    std::map<std::string, File> files;
    uint64_t lastKey = 0;

    static const std::shared_ptr<ScreenFileReaders>& ofThisThread() {
        thread_local const auto table = std::make_shared<ScreenFileReaders>();
        return table;
    }
};

void FunctionManager::builtFromScreenFile(const std::string& file, const std::string& state) {
    if (m_screenFile != file) {
        leaveScreenFile();
        m_screenFileReaders = ScreenFileReaders::ofThisThread();
        m_screenFileReaderKey = ++m_screenFileReaders->lastKey;
        m_screenFile = file;
    }
    auto& entry = m_screenFileReaders->files[file];
    const bool firstReader = entry.readers.empty();
    entry.readers.try_emplace(m_screenFileReaderKey, std::static_pointer_cast<FunctionManager>(shared_from_this()));
    // A file read in another state than it was last looked at is looked at again by the next
    // reset, so a catalogue that read it before is not left untold.
    if (firstReader)
        entry.lookedAt = state;
    else if (entry.lookedAt != state)
        entry.lookedAt.reset();
    m_screenFileState = state;
}

void FunctionManager::leaveScreenFile() {
    if (m_screenFileReaders) {
        auto& files = m_screenFileReaders->files;
        if (const auto entry = files.find(m_screenFile); entry != files.end()) {
            entry->second.readers.erase(m_screenFileReaderKey);
            if (entry->second.readers.empty())
                files.erase(entry);
        }
        m_screenFileReaders.reset();
    }
    m_screenFile.clear();
}

void FunctionManager::tellReadersOfChangedScreenFiles() {
    // Collected first: a catalogue told may show a message, and nothing it does then may change
    // the table under this walk.
    std::vector<std::pair<std::shared_ptr<FunctionManager>, std::string>> concerned;
    for (auto& [file, entry] : ScreenFileReaders::ofThisThread()->files) {
        const std::string state = fileState(file);
        if (entry.lookedAt == state)
            continue;
        entry.lookedAt = state;
        for (const auto& [key, reader] : entry.readers)
            if (auto catalogue = reader.lock())
                concerned.emplace_back(std::move(catalogue), state);
    }
    for (const auto& [catalogue, state] : concerned)
        catalogue->screenFileMayHaveChanged(state);
}

std::string FunctionManager::fileState(const std::string& file) {
    const auto path = os::nativePath(file);
    const auto stamp = os::fileStamp(path);
    if (!stamp)
        return {};
    return path.string() + '\n' + std::to_string(stamp->size) + '\n' + std::to_string(stamp->written);
}

void FunctionManager::screenFileMayHaveChanged(const std::string& state) {
    if (m_screenFile.empty())
        return;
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
