// The long online actions the kernel and the pages start (upload, download, compare), the public
// connect and disconnect, the abort that ends every open action at once, and the cancel with the
// time-out that ends an action no answer ends.
#include "core/parameters/ParameterManager.h"

#include "core/parameters/ListedEntries.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/detail/JoinKey.h"
#include "core/hart/OnlineRequestEntry.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/Fdt_commandType.h"
#include "PandevCommand/Fdt_entryPoint.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/OnlineCompareDocument.h"
#include "os/MessageLoop.h"
#include "plinth/Communication.h"
#include "plinth/CommunicationState.h"
#include "plinth/DeferredCallQueue.h"
#include "plinth/NoticeQueue.h"
#include "plinth/PlinthDtmMessageHandler.h"
#include "plinth/UserMessageService.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerActionsClassName = "ParameterManager";
constexpr std::string_view kConfigChangeCounter = "CONFIG_CHANGE_COUNTER";
constexpr long kAbortedActionText = 1604;
constexpr long kParameterManagerActionsDownloadFailedText = 1605;
constexpr long kParameterManagerActionsUploadFailedText = 1606;
constexpr long kParameterManagerActionsCommunicationAbortedText = 1608;
constexpr long kUploadConnectRefusedText = 1610;
constexpr long kDownloadRefusedText = 1619;
constexpr long kUploadFailureText = 1633;
constexpr long kReadOnlyModeText = 1657;
constexpr long kWirelessAbortedText = 2767;
// The connect answer's error code after which a refused connect still reports the action's end.
constexpr int32_t kReportedConnectError = 8;
// How long a refused connect waits for a late connect answer, and an aborted upload before it
// gives its lock back; messages run meanwhile.
constexpr int32_t kSettleWaitMs = 200;
constexpr long kParameterManagerActionsPlainError = 3;
// The upload for compare shows this progress while it connects.
constexpr long kCompareConnectProgress = 12;
// Compare error codes: the upload for compare failed, another action ran, its connect was refused.
constexpr int32_t kParameterManagerActionsCompareFailed = 1;
constexpr int32_t kCompareBusy = 2;
constexpr int32_t kCompareNotConnected = 4;
constexpr long kCancelFailedText = 1616;
constexpr long kCompareFailedText = 1618;
constexpr long kConfigurationNotWrittenText = 1614;
constexpr long kParameterManagerActionsNothingSentText = 1991;
// The identity, whose answer tells the device's revision.
constexpr int16_t kParameterManagerActionsIdentityCommand = 0;

} // namespace

// --- upload and download ---

// A safety parent in read-only mode takes no upload or download.
bool ParameterManager::refusedAsReadOnly(const char* traceLine) {
    if (!bEnableSilMode)
        return false;
    const bool safetyParent = IsParentQX512();
    const bool readOnly = IsSILMode();
    if (!(safetyParent && readOnly))
        return false;
    reportError(resourceText(kReadOnlyModeText));
    TraceAlways(traceLine);
    return true;
}

// The action holds the lock just taken. Its commands go out at once on an open connection, or
// are built once the connect is answered; false when the connect could not be sent.
bool ParameterManager::sendActionCommands(std::string& actionInvokeId, const std::string& invokeId,
                                          void (PandevDtm::CommandSequencer::*buildCommands)(const std::string&),
                                          int32_t action, const char* buildName) {
    m_bActionHoldsLock = true;
    actionInvokeId = invokeId;
    toldOf(actionInvokeId).clear();
    if (!m_sCommunicationReference.empty()) {
        if (action != kDownloadAction)
            (*CommandSequencer().*buildCommands)(m_sCommunicationReference);
        else if (queueDownloadList())
            return true;
        startQueuedAction();
        return true;
    }
    if (!ConnectWithConfirm(actionInvokeId, callbackSelf(), action, false))
        return false;
    showProgress(9, true);
    addMethodEntry(actionInvokeId, buildName, com::Variant(std::string()));
    return true;
}

// A download that cannot pack one of its writes (a value that does not fit its field) writes
// nothing and ends False: success would claim a write that was never sent. A write left out
// because its values are unset is no such case.
bool ParameterManager::endUnpackedDownload() {
    const std::string failure = CommandSequencer()->TakePackFailure(kDownloadAction);
    if (failure.empty())
        return false;
    CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kDownloadAction));
    // Nothing went out: the refusal alone tells what to do.
    CommandSequencer()->TakeLeftOutWrites(kDownloadAction);
    reportError("The download cannot write " + failure);
    failDownloadEarly();
    return true;
}

// A download that has no value to write sends nothing, not even the reset of the device's
// configuration-changed flag, and ends True saying what it left out.
bool ParameterManager::endEmptyDownload() {
    const auto& queued = *CommandSequencer()->Requests();
    for (long position = 1; position <= queued.Count(); ++position)
        if (queued.Item(position)->confirmationId() == kDownloadAction)
            return false;
    // Ended here: the end the sequencer keeps for an action that queued nothing is not owed.
    CommandSequencer()->FlushRequestFor(static_cast<int16_t>(kDownloadAction));
    endWrite(kDownloadAction, 0);
    reportToleratedRefusals(kDownloadAction, true);
    completeDownload(true);
    return true;
}

bool ParameterManager::queueDownloadList() {
    m_downloadStoppedAt = 0;
    m_readBackFailures.clear();
    // The list is built for the revision of the device the download speaks to: its identity is
    // read first, unless it was read since this connection opened, which tells the revision.
    if (!m_sCommunicationReference.empty() && m_identityReadOn == m_sCommunicationReference) {
        buildDownloadList();
        return endUnpackedDownload() || endEmptyDownload();
    }
    m_bDownloadAwaitsRevision = true;
    // The download is not over once the identity is read: its list, queued next, ends it.
    const std::string frame = CommandGenerator()->GenericCommandFrameDocument(
        kParameterManagerActionsIdentityCommand, "0", PandevCommand::fdt_first, false, 0, true, true, kDownloadAction);
    std::vector<com::Variant> arguments{com::Variant(frame), com::Variant(EmptyVariablesDocument()),
                                        com::Variant(newInvokeId()), com::Variant(false)};
    BuildGenericCommand(arguments);
    return false;
}

bool ParameterManager::queueAnsweredDownloadList(const OnlineRequestEntry& answered) {
    if (!m_bDownloadAwaitsRevision || answered.confirmationId() != kDownloadAction ||
        answered.commandNumber() != kParameterManagerActionsIdentityCommand)
        return false;
    m_bDownloadAwaitsRevision = false;
    buildDownloadList();
    return endUnpackedDownload() || endEmptyDownload();
}

void ParameterManager::buildDownloadList() {
    // Left entered, such a value would stop this download and every later one.
    if (const auto held = ParameterListManager()->HoldUnwritableAsNoValue(); !held.empty() && m_objUserMessageService)
        m_objUserMessageService->ShowWarning("The data set holds values its device cannot hold; each is held as no "
                                             "value and left out of the download: " +
                                                 com::Join(held, " "),
                                             m_sSystemTag);
    CommandSequencer()->BuildDownloadCommands(m_sCommunicationReference);
    noteDownloadReadBacks();
}

void ParameterManager::noteDownloadReadBacks() {
    m_downloadReadBacks.clear();
    const auto offline = ParameterListManager();
    // The download's reads are the read-backs its list gained: it writes with every other command.
    for (const auto& request : *CommandSequencer()->Requests()) {
        if (!request || request->confirmationId() != kDownloadAction)
            continue;
        const auto definition = GenericCommandManager()->GetCommand(request->commandNumber(), request->commandExtension());
        if (!definition || definition->commandType() != PandevCommand::fdt_read)
            continue;
        const auto names = offline->VariableNamesForCommand(request->commandNumber(), request->commandExtension());
        for (const auto& name : *names) {
            if (std::any_of(m_downloadReadBacks.begin(), m_downloadReadBacks.end(),
                            [&](const HeldBefore& before) { return before.name == name; }))
                continue;
            const bool held = offline->OriginOf(name).hasValue();
            m_downloadReadBacks.push_back({name, held ? offline->GetValueByName(name) : com::Variant(), held});
        }
    }
}

// What the download's writes may have moved in the device and no answer brought back is named,
// with why its read failed: the data set still holds it as read before.
void ParameterManager::tellNotReadBack(const WriteAccount& account) {
    const std::string failures = std::exchange(m_readBackFailures, {});
    if (account.owed().empty() || !m_objUserMessageService)
        return;
    m_objUserMessageService->ShowWarning("The download could not read back what its writes may have changed in the "
                                         "device: " +
                                             account.owedText() + (failures.empty() ? "" : " (" + failures + ")") +
                                             "; the data set holds what was read before.",
                                         m_sSystemTag);
}

// What the device changed besides what the download wrote (the range units 44 moved, a value it
// adjusted) is named once; the data set already holds what it answered.
void ParameterManager::tellMovedValues() {
    const auto before = std::exchange(m_downloadReadBacks, {});
    const auto offline = ParameterListManager();
    std::vector<std::string> moved;
    for (const HeldBefore& value : before) {
        const auto variable = offline->GetVariableByName(value.name);
        if (!variable || !offline->OriginOf(value.name).hasValue())
            continue;
        // A first read is no change: the DTM held nothing to compare it with.
        if (value.held && !ValuesEqual(value.value, offline->GetValueByName(value.name), GetVariableDataType(variable)))
            moved.push_back(value.name + " " + GetParameterValue(value.name).text());
    }
    if (moved.empty() || !m_objUserMessageService)
        return;
    m_objUserMessageService->ShowInformation("Besides what the download wrote, the device changed " +
                                                 com::Join(moved, ", ") + "; the data set holds what it answered.",
                                             m_sSystemTag);
}

// A request of the action that could not be packed ends the whole action before anything of it
// is sent: the rest going out would let the action report a write that never reached the device.
void ParameterManager::endUnpackedAction(int32_t action, const std::string& failure) {
    CommandSequencer()->FlushRequestFor(static_cast<int16_t>(action));
    CommandSequencer()->TakeLeftOutWrites(action);
    const std::string text = resourceText(kParameterManagerActionsNothingSentText) + " " + failure;
    if (action == CommandSequencer::kWriteConfiguration) {
        // The configuration write tells its own end, as after a refusal of the device.
        std::string info = resourceText(kConfigurationNotWrittenText) + " " + text;
        InformationAvailable.raise(info);
    } else {
        reportError(text);
    }
    if (!reportActionFailed(action))
        TraceAlways("ParameterManager --> action " + std::to_string(action) + " not sent: " + failure);
}

bool ParameterManager::endUnpackedRequests(int32_t action) {
    const std::string failure = CommandSequencer()->TakePackFailure(action);
    if (failure.empty())
        return false;
    endUnpackedAction(action, failure);
    return true;
}

bool ParameterManager::Upload(const std::string&, const std::string& invokeId) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_Upload Started");
    m_sLastErrorMessage.clear();
    TraceAlways("ParameterManager--> Upload start1");
    bool started = false;
    if (com::trap([&] { started = startUpload(invokeId); })) {
        m_sUploadInvokeId.clear();
        reportError(resourceText(kUploadFailureText));
        return false;
    }
    return started;
}

bool ParameterManager::startUpload(const std::string& invokeId) {
    if (refusedAsReadOnly("ParameterManager--> Upload start2") || isBusyBlocked() || !IncrementLocks())
        return false;
    // The upload speaks for every value its commands carry: what it does not read is no value.
    ParameterListManager()->StartReading();
    if (!sendActionCommands(m_sUploadInvokeId, invokeId, &CommandSequencer::BuildUploadCommands, kUploadAction,
                            "BuildUploadCommands"))
        return refusedAction(m_sUploadInvokeId, invokeId, kUploadConnectRefusedText,
                             &plinth::PlinthDtmMessageHandler::OnUploadFinished);
    DataSetState(4);
    StorageState(2);
    m_bRebuildParameters = true;
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_Upload Ended");
    return true;
}

std::string& ParameterManager::toldOf(const std::string& actionInvokeId) {
    return &actionInvokeId == &m_sUploadInvokeId ? m_sUploadTold : m_sDownloadTold;
}

// The action never started: its lock and its invoke id are given back, so that later actions
// are not refused as busy.
bool ParameterManager::refusedAction(std::string& actionInvokeId, const std::string& invokeId, long text,
                                     void (plinth::PlinthDtmMessageHandler::*finished)(const std::string&, bool)) {
    // What runs in the wait (an abort, a release of the communication) may end the action: the
    // kernel's record keeps that end back until this call answers, and drops it when it answers
    // False.
    settle();
    reportError(resourceText(text));
    actionInvokeId.clear();
    releaseActionLock();
    if (m_lConnectErrorCode != kReportedConnectError)
        return false;
    if (auto handler = m_objMessageHandler.lock())
        (*handler.*finished)(invokeId, false);
    m_lConnectErrorCode = 0;
    finishFunctionRequest(false);
    return true;
}

bool ParameterManager::Download(const std::string&, const std::string& invokeId) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_Download Started");
    m_sLastErrorMessage.clear();
    TraceAlways("ParameterManager--> Download start1");
    bool started = false;
    if (com::trap([&] { started = startDownload(invokeId); })) {
        reportError(resourceText(kDownloadRefusedText));
        Trace("ParameterManager --> IDtmCustomizedParameter_Download failed", ServiceType::allSupport);
        return false;
    }
    return started;
}

bool ParameterManager::startDownload(const std::string& invokeId) {
    if (refusedAsReadOnly("ParameterManager--> download start2") || isBusyBlocked() || !IncrementLocks())
        return false;
    CommandSequencer()->SendClock(clockChangedByUser());
    // Only a refusal met by this download is its cause, or one of a device still being let go.
    const std::string earlier = std::exchange(m_sRefusedDevice, {});
    if (!sendActionCommands(m_sDownloadInvokeId, invokeId, &CommandSequencer::BuildDownloadCommands, kDownloadAction,
                            "BuildDownloadCommands")) {
        const std::string& why = m_sRefusedDevice.empty() ? earlier : m_sRefusedDevice;
        if (m_bWrongDevice && !why.empty())
            reportError("The download sent nothing: " + com::Replace(why, "\r\n", " "));
        return refusedAction(m_sDownloadInvokeId, invokeId, kDownloadRefusedText,
                             &plinth::PlinthDtmMessageHandler::OnDownloadFinished);
    }
    DataSetState(4);
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_Download Ended");
    return true;
}

// --- the public connect and disconnect ---

bool ParameterManager::Connect(const std::string& InvokeId,
                               std::weak_ptr<plinth::IBaseCommunicationCallback> Callback) {
    return ConnectWithConfirm(InvokeId, std::move(Callback), 0, false);
}

bool ParameterManager::Disconnect(const std::string& CommunicationReference, const std::string& InvokeId,
                                  std::weak_ptr<plinth::IBaseCommunicationCallback> Callback) {
    m_iRetryCounter = 0;
    bool online = false;
    GoingOnline.raise(online);
    auto entry = std::make_shared<OnlineRequestEntry>();
    entry->callback(Callback);
    entry->invokeId(InvokeId);
    bool sent = false;
    // The answer comes here and is handed on to another requester, so that the request does not
    // stay registered. It is registered before it goes: while other callers stay connected the
    // communication answers inside the call, and an answer to a request registered only after
    // it would leave the request waiting for good (and a release waiting for it).
    const bool listed = m_colOnlineRequests->Exists(InvokeId);
    const bool listedAsDisconnect = m_colDisconnectInvokeIDs->Exists(InvokeId);
    if (!listed)
        m_colOnlineRequests->Add(entry, InvokeId);
    if (!listedAsDisconnect)
        m_colDisconnectInvokeIDs->Add(entry, InvokeId);
    com::resumeNext([&] {
        sent = com::required(communication(), kParameterManagerActionsClassName, "The DTM has no HART communication")
                   ->Disconnect(CommunicationReference, callbackSelf(), InvokeId);
    });
    if (!sent) {
        TraceAlways("Disconnect Failed to fired");
        if (!listed)
            com::resumeNext([&] { m_colOnlineRequests->Remove(InvokeId); });
        if (!listedAsDisconnect)
            com::resumeNext([&] { m_colDisconnectInvokeIDs->Remove(InvokeId); });
        return false;
    }
    TraceAlways("Disconnect successfully fired");
    // Answered inside the call, it is no longer listed.
    if (m_colDisconnectInvokeIDs->Exists(InvokeId))
        watchDisconnect(InvokeId);
    return true;
}

// --- abort ---

void ParameterManager::Abort() {
    if (const auto failure = com::trap([&] { abortEngine(); })) {
        RestoreData.raise();
        bool online = false;
        GoingOnline.raise(online);
        m_sUploadInvokeId.clear();
        m_sDownloadInvokeId.clear();
        m_sCompareInvokeId.clear();
        m_sDeviceStatusInvokeId.clear();
        m_bAborting = false;
        TraceAlways("ParameterManager --> Abort failed: " + failure->description());
    }
}

void ParameterManager::abortEngine() {
    // The frame's abort after the communication's own finds nothing open: the user was told.
    const bool anythingOpen = m_bConnecting || !m_sCommunicationReference.empty() || m_colOnlineRequests->Count() > 0 ||
                              m_colMethodEntries->Count() > 0;
    // What the abort ends is what was pending when it began.
    const ListedEntries pending(*m_colOnlineRequests);
    const ListedEntries disconnects(*m_colDisconnectInvokeIDs);
    const ListedEntries methods(*m_colMethodEntries);
    const auto pendingAccess = pendingAccessRequests();
    const std::string reference = m_sCommunicationReference;
    SetOnlineState(0);
    m_bConnecting = false;
    m_bAborting = true;
    // The open requests' actions are ended below, each as its kind is ended by an abort.
    std::set<int32_t> open;
    for (const auto& request : *m_colOnlineRequests)
        open.insert(request->confirmationId());
    // The data access requests end below, once their clients have heard of the abort.
    open.insert(kSingleDataAccessAction);
    endLeftOverRequests(open);
    // A release of the communication is no news to the user.
    if (anythingOpen && !m_bPreparedToReleaseCommunication && !m_bReleaseAfterDisconnect)
        reportError(resourceText(kParameterManagerActionsCommunicationAbortedText));
    // Taken first: the wait of an aborted upload lets other calls in.
    const auto requests = snapshot(*m_colOnlineRequests);
    for (const auto& request : requests) {
        hideProgress();
        abortAction(*request);
    }
    // An upload or download that no open request named (a connect goes out under the upload's
    // confirmation whatever action waits for it) still ends, once, before its id is dropped.
    EndActionsForRelease();
    m_sUploadInvokeId.clear();
    m_sDownloadInvokeId.clear();
    m_sCompareInvokeId.clear();
    m_sDeviceStatusInvokeId.clear();
    RestoreData.raise();
    bool online = false;
    GoingOnline.raise(online);
    NotifySingleDataAccessClients(resourceText(kParameterManagerActionsCommunicationAbortedText), kParameterManagerActionsPlainError);
    finishAccessRequests(pendingAccess);
    // A request asked from inside the ends told above stays listed for its answer to find.
    pending.dropFrom(*m_colOnlineRequests);
    // A disconnect on its way ends with the abort too: left listed, a later release of the
    // communication would wait for its answer for good.
    disconnects.dropFrom(*m_colDisconnectInvokeIDs);
    forgetEndedDisconnectWatches();
    methods.dropFrom(*m_colMethodEntries);
    if (m_sCommunicationReference == reference)
        m_sCommunicationReference.clear();
    m_skippedCommands.clear();
    m_resetRefusedCode = 0;
    m_bAborting = false;
}

void ParameterManager::abortAction(const OnlineRequestEntry& request) {
    int32_t id = request.confirmationId();
    bool failed = false;
    long text = kParameterManagerActionsCommunicationAbortedText;
    switch (id) {
    case kUploadForCompareAction:
        m_objLastError = NewErrorObject(1, "");
        SequenceFinished.raise(id, failed);
        text = kAbortedActionText;
        break;
    case CommandSequencer::kWriteConfiguration:
        SequenceFinished.raise(id, failed);
        text = kAbortedActionText;
        break;
    case kDownloadAction:
        text = kParameterManagerActionsDownloadFailedText;
        if (!m_bCancelOnline) {
            tellDownloadFinished(false);
            releaseActionLock();
            WriteAuditTrailEntry(resourceText(text));
        } else {
            tellCancelledDownloadFinished();
        }
        releaseActionLock();
        finishFunctionRequest(false);
        if (request.generateErrorMessage())
            reportError(resourceText(text));
        break;
    case kUploadAction:
        text = kParameterManagerActionsUploadFailedText;
        if (!m_bCancelOnline) {
            StorageState(1);
            tellUploadFinished(false);
            settle();
            releaseActionLock();
            WriteAuditTrailEntry(resourceText(text));
        } else {
            tellCancelledUploadFinished();
        }
        releaseActionLock();
        finishFunctionRequest(false);
        if (request.generateErrorMessage())
            reportError(resourceText(text));
        break;
    case 1903: SequenceFinished.raise(id, failed); return;
    case 1908: UserDefinedCommandFinished.raise(id, failed); break;
    case CommandSequencer::kWriteWirelessConfiguration:
        SequenceFinished.raise(id, failed);
        text = kWirelessAbortedText;
        break;
    default: break;
    }
    std::string info = resourceText(text);
    InformationAvailable.raise(info);
}

// --- compare ---

bool ParameterManager::UploadForCompare() {
    if (!m_sUploadInvokeId.empty() || !m_sDownloadInvokeId.empty() || !m_sCompareInvokeId.empty())
        return false;
    prepareOnlineList();
    // Only what this compare reads is the device's to compare.
    OnlineParameterListManager()->ForgetOrigins();
    m_compareReads.clear();
    m_sCompareInvokeId = newInvokeId();
    if (!m_sCommunicationReference.empty()) {
        CommandSequencer()->BuildUploadForCompareCommands(m_sCommunicationReference);
        noteCompareReads();
        startQueuedAction();
    } else if (ConnectWithConfirm(m_sCompareInvokeId, callbackSelf(), kUploadForCompareAction, false)) {
        showProgress(kCompareConnectProgress, true);
        addMethodEntry(m_sCompareInvokeId, "BuildUploadForCompareCommands", com::Variant(std::string()));
    } else {
        // The caller learns of the refusal from the emptied invoke id and the error.
        m_objLastError = NewErrorObject(kCompareNotConnected, "");
        m_sCompareInvokeId.clear();
    }
    return true;
}

void ParameterManager::prepareOnlineList() {
    OnlineParameterListManager()->TakeUnreadCopies(*ParameterListManager());
}

std::string ParameterManager::CompareOnline() {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_CompareOnline Started");
    std::string text;
    const auto failure = com::trap([&] {
        m_objLastError.reset();
        bool equal = false;
        if (isBusyBlocked()) {
            m_objLastError = NewErrorObject(kCompareBusy, "");
        } else {
            m_sRefusedDevice.clear();
            UploadForCompare();
            if (!waitForActionEnd(m_sCompareInvokeId)) {
                timeOut(m_sCompareInvokeId);
                m_objLastError = NewErrorObject(kParameterManagerActionsCompareFailed, "");
            }
            if (!m_objLastError)
                if (const std::string why = compareReadNothing(); !why.empty())
                    m_objLastError = NewErrorObject(kParameterManagerActionsCompareFailed, why);
            if (!m_objLastError) {
                refreshIdentity();
                // Built after the compare's identity: the device's revision says what a download writes.
                const auto compared = CommandSequencer()->DownloadedNames();
                equal = deviceHoldsDataSet(compared);
                takeDeviceState(CommandSequencer()->DownloadCarriedNames());
                tellNotCompared(compared);
            }
        }
        text = compareDocument(equal);
    });
    if (failure) {
        reportError(resourceText(kCompareFailedText));
        Trace("ParameterManager --> IDtmCustomizedParameter_CompareOnline Failed", ServiceType::allSupport);
        return {};
    }
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_CompareOnline Ended");
    return text;
}

std::string ParameterManager::compareReadNothing() {
    if (!m_sRefusedDevice.empty())
        return com::Replace(m_sRefusedDevice, "\r\n", " ");
    const auto online = OnlineParameterListManager();
    for (const auto& name : m_compareReads)
        if (online->OriginOf(name).kind == ValueOrigin::Read)
            return {};
    return "The compare read nothing from the device.";
}

bool ParameterManager::comparedOwnType() {
    const auto online = OnlineParameterListManager();
    auto& offline = *ParameterListManager();
    for (const char* type : {"MFR_ID", "MFR_DEVICE_TYP"}) {
        const auto theirs = online->GetVariableByName(type);
        const auto own = offline.GetVariableByName(type);
        if (!theirs || !own || !offline.OriginOf(type).hasValue() || online->OriginOf(type).kind != ValueOrigin::Read ||
            !VariablesEqual(own, theirs))
            return false;
    }
    return true;
}

// The identity and state command 0 of the compared device answered are the device's own, not
// configuration: the data set takes them as read before anything is compared, so a data set
// stored with another device or revision compares by its configuration.
void ParameterManager::refreshIdentity() {
    // A device of another type is another data set's: nothing of it is taken.
    if (!comparedOwnType())
        return;
    const auto online = OnlineParameterListManager();
    auto& offline = *ParameterListManager();
    const ParameterListManager::OriginScope read(offline, ValueOrigin::Read);
    const auto names = offline.VariableNamesForCommand(kParameterManagerActionsIdentityCommand, "0");
    for (const auto& name : *names) {
        if (online->OriginOf(name).kind != ValueOrigin::Read ||
            offline.RoleOf(name) != ParameterListManager::VariableRole::Device)
            continue;
        const auto value = online->GetVariableByName(name);
        const auto own = offline.GetVariableByName(name);
        if (value && own && (!offline.OriginOf(name).hasValue() || !VariablesEqual(own, value)))
            offline.SetValueByName(name, GetVariableValue(value), GetVariableDataType(value));
    }
}

void ParameterManager::noteCompareReads() {
    const auto offline = ParameterListManager();
    for (const auto& request : *CommandSequencer()->Requests()) {
        if (!request || request->confirmationId() != kUploadForCompareAction)
            continue;
        const auto names = offline->VariableNamesForCommand(request->commandNumber(), request->commandExtension());
        for (const auto& name : *names)
            m_compareReads.insert(com::foldCase(name));
    }
}

bool ParameterManager::deviceHoldsDataSet(const std::vector<std::string>& compared) {
    const auto offline = ParameterListManager();
    const auto online = OnlineParameterListManager();
    bool equal = true;
    for (const auto& name : compared) {
        // What no request of the compare reads (the SIL mode's) is told as not compared.
        if (!isCompared(name) || (!m_compareReads.empty() && !m_compareReads.contains(com::foldCase(name))))
            continue;
        const bool read = online->OriginOf(name).kind == ValueOrigin::Read;
        const bool same = read && VariablesEqual(offline->GetVariableByName(name), online->GetVariableByName(name));
        if (!same && equal)
            TraceAlways("ParameterManager --> the compare finds " + name + (read ? " differ" : " not read"));
        equal = equal && same;
    }
    return equal;
}

void ParameterManager::takeDeviceState(const std::vector<std::string>& carried) {
    if (!comparedOwnType())
        return;
    const auto online = OnlineParameterListManager();
    auto& offline = *ParameterListManager();
    std::unordered_set<std::string> written;
    for (const auto& name : carried)
        written.insert(com::foldCase(name));
    std::vector<std::string> state;
    offline.ReadEachParameter([&](CommandArgs::CXML_Parameter& parameter) {
        const auto& variable = parameter.DtmVariable();
        if (!variable || parameter.internal())
            return;
        const std::string& name = variable->name();
        const std::string folded = com::foldCase(name);
        if (m_compareReads.contains(folded) && !written.contains(folded) && name != detail::kKeyValue &&
            online->OriginOf(name).kind == ValueOrigin::Read && offline.OriginOf(name).kind != ValueOrigin::Entered)
            state.push_back(name);
    });
    const ParameterListManager::OriginScope read(offline, ValueOrigin::Read);
    for (const auto& name : state) {
        const auto value = online->GetVariableByName(name);
        const auto own = offline.GetVariableByName(name);
        if (value && own && (!offline.OriginOf(name).hasValue() || !VariablesEqual(own, value)))
            offline.SetValueByName(name, GetVariableValue(value), GetVariableDataType(value));
    }
}

bool ParameterManager::isCompared(const std::string& name) {
    // The device counts every write, so after any write not followed by a read of the counter
    // the data set holds an older count of a configuration that is the same; its clock runs, and
    // when it was last set is the device's record, not configuration (a device may say "now").
    return name != kConfigChangeCounter && name != "CURRENT_DATE" && name != "CURRENT_TIME_OF_DAY" &&
           name != "DATE_CLOCK_LAST_SET" && name != "TIME_CLOCK_LAST_SET" && name != "RTC_FLAGS";
}

// An entered value the compare does not compare (one no download writes to this device, as a
// country code or clock a device of an older revision cannot take, or one no request of the
// compare reads back) says nothing of "equal", and the user is told so.
void ParameterManager::tellNotCompared(const std::vector<std::string>& compared) {
    if (m_compareReads.empty() || !m_objUserMessageService)
        return;
    const auto offline = ParameterListManager();
    std::unordered_set<std::string> written;
    for (const auto& name : compared)
        if (isCompared(name))
            written.insert(com::foldCase(name));
    std::vector<std::string> names;
    offline->ReadEachParameter([&](CommandArgs::CXML_Parameter& parameter) {
        const auto& variable = parameter.DtmVariable();
        if (!variable || !parameter.persistent() || parameter.internal())
            return;
        const std::string& name = variable->name();
        if (offline->OriginOf(name).kind != ValueOrigin::Entered)
            return;
        const std::string folded = com::foldCase(name);
        if (!m_compareReads.contains(folded) || !written.contains(folded))
            names.push_back(name);
    });
    if (names.empty())
        return;
    m_objUserMessageService->ShowInformation("The compare did not compare " + com::Join(names, ", ") +
                                                 ": no command of the compare reads them back from the device.",
                                             m_sSystemTag);
}

std::string ParameterManager::compareDocument(bool equal) {
    auto document = std::make_shared<fdt::OnlineCompareDocument>();
    if (m_objLastError) {
        document->setCommunicationError(m_objLastError);
    } else {
        auto result = std::make_shared<fdt::CompareResult>();
        result->setStatusFlag(equal ? fdt::CompareResult::kEqual : fdt::CompareResult::kNotEqual);
        document->setCompareResult(std::move(result));
    }
    std::string text;
    fdt::OnlineCompareConverter converter;
    converter.GenerateXML(text, document);
    // The text is read back against the schemas; what that finds changes nothing.
    std::shared_ptr<fdt::OnlineCompareDocument> check;
    converter.LoadXML(text, check, m_objSchemaCache);
    return text;
}

// --- cancel and time-out ---

bool ParameterManager::CancelOnline(const std::string&) {
    TraceAlways("ParameterManager --> IDtmCustomizedParameter_CancelOnline started");
    const auto failure = com::trap([&] {
        m_sLastErrorMessage.clear();
        m_bRebuildParameters = false;
        const std::string running = !m_sUploadInvokeId.empty()     ? m_sUploadInvokeId
                                    : !m_sDownloadInvokeId.empty() ? m_sDownloadInvokeId
                                    : !m_sCompareInvokeId.empty()  ? m_sCompareInvokeId
                                                                   : m_sDeviceStatusInvokeId;
        // Only a running action's answers clear the mark: left behind by a cancel of nothing, it
        // would abort the next, unrelated action at its first answer.
        if (!running.empty())
            m_bCancelOnline = true;
        m_TimeOut_Queue->QueueCall(dispatchSelf(), "TimeOUT", com::Variant(running));
    });
    if (failure) {
        Trace("ParameterManager <-- IDtmCustomizedParameter_CancelOnline [Falsch]", ServiceType::debugSupport);
        reportError(resourceText(kCancelFailedText));
        return false;
    }
    TraceAlways("ParameterManager <-- IDtmCustomizedParameter_CancelOnline ended [Wahr]");
    return true;
}

void ParameterManager::tellUploadFinished(bool success) {
    if (m_sUploadInvokeId.empty() || m_sUploadInvokeId == m_sUploadTold)
        return;
    m_sUploadTold = m_sUploadInvokeId;
    const std::string invokeId = m_sUploadInvokeId;
    if (auto handler = m_objMessageHandler.lock())
        handler->OnUploadFinished(invokeId, success);
}

void ParameterManager::tellDownloadFinished(bool success) {
    if (m_sDownloadInvokeId.empty() || m_sDownloadInvokeId == m_sDownloadTold)
        return;
    m_sDownloadTold = m_sDownloadInvokeId;
    const std::string invokeId = m_sDownloadInvokeId;
    if (auto handler = m_objMessageHandler.lock())
        handler->OnDownloadFinished(invokeId, success);
}

bool ParameterManager::CarriesAction(const std::string& invokeId) const {
    // An upload or download whose end the frame was told is over, though its last steps may
    // still run (the frame's handler of the notice calls in meanwhile).
    return !invokeId.empty() && ((invokeId == m_sUploadInvokeId && invokeId != m_sUploadTold) ||
                                 (invokeId == m_sDownloadInvokeId && invokeId != m_sDownloadTold) ||
                                 invokeId == m_sCompareInvokeId || invokeId == m_sDeviceStatusInvokeId);
}

void ParameterManager::TimeOUT(com::Variant& InvokeId) {
    const std::string invokeId = com::CStr(InvokeId);
    // Exactly, letter case included: an action that ended meanwhile is left alone.
    if (CarriesAction(invokeId))
        timeOut(invokeId);
}

void ParameterManager::timeOut(std::string invokeId) {
    FailedOnlineRequest(invokeId);
    Trace("TimeOut reached, Currently configured TimeOut:" + std::to_string(m_TimeOut_Queue->TimeToWait()) + "ms",
          ServiceType::debugSupport);
    // A connect that no answer came for leaves no connection to close, and the communication
    // would wait for that answer for ever: it drops the connect instead.
    const auto comm = communication();
    if (m_sCommunicationReference.empty() && comm && comm->State() == plinth::dtmGoingOnline)
        comm->Abort();
    else
        Disconnect(m_sCommunicationReference, invokeId, callbackSelf());
}

void ParameterManager::releaseActionLock() {
    if (!m_bActionHoldsLock)
        return;
    m_bActionHoldsLock = false;
    DecrementLocks();
    // What the action's answers changed is told now, once.
    com::resumeNext([&] { announceChanges(); });
}

void ParameterManager::settle() {
    // The DTM waits inside its own call or answer: its notices to the frame wait as well.
    const plinth::NoticeQueue::Hold hold(notices());
    WaitMilliseconds(kSettleWaitMs, true);
}

void ParameterManager::noteAnswer() { m_lastAnswerMs = os::MessageLoop::current().clock()->nowMs(); }

bool ParameterManager::waitForActionEnd(const std::string& runningId) {
    // The frame may let the DTM go while its call waits here.
    const auto keep = weak_from_this().lock();
    // The frame hears of nothing from this DTM while its call waits here.
    const plinth::NoticeQueue::Hold hold(notices());
    auto& loop = os::MessageLoop::current();
    const auto now = [&loop] { return loop.clock()->nowMs(); };
    noteAnswer();
    while (!runningId.empty()) {
        const int64_t heard = m_lastAnswerMs;
        const int64_t left = heard + m_TimeOut_Queue->TimeToWait() - now();
        if (left <= 0)
            return false;
        loop.waitUntil([&] { return runningId.empty() || m_lastAnswerMs != heard; }, left);
    }
    return true;
}

} // namespace PandevDtm
