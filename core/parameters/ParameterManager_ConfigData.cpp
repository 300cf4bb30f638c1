// Configuration data of the pages (applied to the data set or written to the device), the single
// commands of the pages, the audit trail, the online state for the frame, and the settings that
// configure the online engine (retries and waits, disconnect after each sequence).
#include "core/parameters/ParameterManager.h"

#include "core/device/AuditTrailGenerator.h"
#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/RegManagement.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandSequencer.h"

#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/AuditTrailDocument.h"
#include "fdt/VariablesConverter.h"
#include "plinth/AuditTrailSink.h"
#include "plinth/DtmControlSupport.h"
#include "plinth/PlinthDtmMessageHandler.h"
#include "plinth/UserMessageService.h"

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerConfigDataClassName = "ParameterManager";
constexpr const char* kOfflineAction = "Offline Parameterize";
// Read once the service entry is missing or unusable.
constexpr int16_t kDefaultRetries = 3;
// The data access pair allows more retries with shorter waits than the ordinary pair above: 5 with
// 0.2 seconds against 3 with 1.0. Both pairs are kept side by side because useDataAccessRetries
// switches between them as clients come and go.
constexpr int16_t kDefaultDataAccessRetries = 5;
constexpr float kDefaultWaitSeconds = 1.0F;
constexpr float kDefaultDataAccessWaitSeconds = 0.2F;
// The pages hear this text when a configuration write cannot connect.
constexpr long kConnectRefusedText = 1604;
// The confirmation id of the connect a single command waits for.
constexpr int32_t kGenericCommandConnect = 1908;

// A missing holder and a holder without a value both give the empty text, so the audit trail
// comparison treats them like a blank value. Trimming makes "12" and "12 " count as the same.
std::string valueText(const std::shared_ptr<fdt::AuditTrailValueHolder>& holder) {
    const auto value = holder ? holder->Value() : nullptr;
    return value ? com::Trim(value->text()) : std::string();
}

} // namespace

fdt::Fdt_dataType ParameterManager::GetParameterType(const std::string& name) {
    return ParameterListManager()->GetTypeByName(name);
}

ShownValue ParameterManager::GetParameterValue(const std::string& name) {
    return ShownParameter(*ParameterListManager(), name);
}

void ParameterManager::SendOnErrorMessage(const std::string& message) {
    // A missing message handler is an error here, whereas SetOnlineState just returns without one.
    com::required(m_objMessageHandler.lock(), kParameterManagerConfigDataClassName, "The message cannot reach the frame without the kernel")
        ->OnErrorMessage(m_sSystemTag, message);
}

bool ParameterManager::VariablesOK(const std::string& vars) {
    // The error a refusal leaves is this check's alone.
    m_sLastErrorMessage.clear();
    // The order matters: the entries are examined only once the text as a whole has been found
    // well defined.
    return NewVariablesAreWellDefined(vars) && !refusesAnyEntry(vars);
}

// Stores those variables of the document that differ from the data set and asks for one save at
// the end. A text that cannot be read changes nothing and asks for no save.
void ParameterManager::ApplyConfigData(const std::string& vars) {
    TraceAlways("Parametermanager --> ApplyConfigData started");
    std::shared_ptr<fdt::VariablesDocument> document;
    fdt::VariablesConverter converter;
    if (converter.Read(vars, document, m_objSchemaCache)) {
        bool changed = false;
        // applyVariable stands before the || so that it runs for every variable; the other way
        // round, the first change would stop all later ones from being stored.
        for (const auto& variable : *document->DtmVariables())
            changed = applyVariable(variable) || changed;
        // One request covers the whole document: with three variables of which two differ, two are
        // stored and one save follows; with none differing, no save is asked for.
        if (changed)
            com::required(m_objControlSupport.lock(), kParameterManagerConfigDataClassName, "The data set cannot be saved without the kernel")
                ->SaveRequest();
    }
    TraceAlways("Parametermanager --> ApplyConfigData ended");
}

// Copies the named values from the online list into the data set and returns the names it could
// not take, so an empty result means that all of them were taken.
std::vector<std::string> ParameterManager::TakeReadValues(const std::vector<std::string>& names) {
    std::vector<std::string> notTaken;
    // There may be no online list; every name is then returned as not taken.
    const auto online = OnlineParameterListManager();
    auto& offline = *ParameterListManager();
    bool changed = false;
    {
        // A value the device gave stays one read from the device in the data set.
        const ParameterListManager::OriginScope read(offline, ValueOrigin::Read);
        for (const auto& name : names) {
            const auto value = online ? online->GetVariableByName(name) : nullptr;
            const auto own = offline.GetVariableByName(name);
            // The test of value comes first because it also guards the online pointer: a value can
            // only be found when the online list exists. A value that is present online but was
            // not read from the device is left out as well.
            if (!value || !own || online->OriginOf(name).kind != ValueOrigin::Read) {
                notTaken.push_back(name);
                continue;
            }
            // The comparison must come before the store, which would make both sides equal. The
            // store itself is done for equal values too, within the Read origin, but only a real
            // difference leads to a save.
            changed = !VariablesEqual(own, value) || changed;
            offline.SetValueByName(name, GetVariableValue(value), GetVariableDataType(value));
        }
    }
    if (changed)
        com::required(m_objControlSupport.lock(), kParameterManagerConfigDataClassName, "The data set cannot be saved without the kernel")
            ->SaveRequest();
    return notTaken;
}

// The result tells ApplyConfigData whether something was stored, so both an equal value and a
// refused one give false.
bool ParameterManager::applyVariable(const std::shared_ptr<fdt::DtmVariable>& variable) {
    auto& offline = *ParameterListManager();
    const std::string& name = variable->name();
    // The data set's own verdict: a value it refuses is named and not stored.
    auto store = [&] {
        return !refused(offline.SetValueByName(name, GetVariableValue(variable), GetVariableDataType(variable)));
    };
    // The parent is asked for every variable, as the pages' documents have always been checked.
    const bool safetyModule = IsParentQX512();
    // Under this parent a variable the data set does not know is still offered to it, and its own
    // verdict decides. Under any other parent the unknown name is an error at the next step.
    if (!offline.GetVariableByName(name) && safetyModule)
        return store();
    const auto own = com::required(offline.GetVariableByName(name), kParameterManagerConfigDataClassName, "The data set has no variable " + name);
    // An equal value is not stored again: if the data set holds 5 and the document brings 5, the
    // result is false and no save follows on its account.
    return !VariablesEqual(own, variable) && store();
}

void ParameterManager::ValuesNoLongerKnown(const std::vector<std::string>& names) {
    auto& offline = *ParameterListManager();
    const ParameterListManager::OriginScope unknown(offline, ValueOrigin::None);
    // What the data set held is no longer the device's: none of it stays to be shown, sent or
    // compared as if it were.
    for (const auto& name : names)
        if (offline.GetVariableByName(name)) {
            // The type is looked up first because both the unread value and the store need it; the
            // variable keeps its type and loses only its value. Names the data set does not have
            // are skipped.
            const auto type = offline.GetTypeByName(name);
            offline.SetValueByName(name, UnreadValue(type), type);
        }
    // Set even when none of the names was found in the data set.
    m_bRebuildParameters = true;
}

// --- configuration writes and single commands ---

void ParameterManager::LoadConfigData(const std::string& vars, bool WirelessCnfgData) {
    TraceAlways("Parametermanager --> LoadConfigData started");
    // Without a document there is nothing to write, and none of the events below is raised.
    if (vars.empty())
        return;
    // This id belongs to the stored method entry; the connect below gets an id of its own, so the
    // two are not mixed up.
    const std::string key = newInvokeId();
    const com::Variant document(vars);
    // With a connection the commands are built and started at once. Without one, a connect is
    // requested and the build step is kept as a method entry; if the connect is refused, the write
    // is reported as ended.
    if (!m_sCommunicationReference.empty()) {
        if (WirelessCnfgData)
            BuildWriteWirelessCnfgCommands(document);
        else
            BuildWriteConfigurationCommands(document);
        startQueuedAction();
    } else if (ConnectWithConfirm(newInvokeId(), callbackSelf(), CommandSequencer::kWriteConfiguration, false)) {
        // The methods are given as text, which the compiler does not check: renaming one of the
        // build methods means changing its string here too.
        addMethodEntry(key, WirelessCnfgData ? "BuildWriteWirelessCnfgCommands" : "BuildWriteConfigurationCommands",
                       document);
    } else {
        std::string info = resourceText(kConnectRefusedText);
        InformationAvailable.raise(info);
        // The write ends here, as a write the device refused ends: a page waits for that end.
        int32_t action = WirelessCnfgData ? CommandSequencer::kWriteWirelessConfiguration
                                          : CommandSequencer::kWriteConfiguration;
        // False reports the write as not done. The wireless write ends through a different event
        // from the ordinary one, so a listener has to handle the one that matches its write.
        bool written = false;
        if (WirelessCnfgData)
            UserDefinedCommandFinished.raise(action, written);
        else
            SequenceFinished.raise(action, written);
    }
    TraceAlways("Parametermanager --> LoadConfigData ended");
}

// The communication reference is read when this runs, not when the write was asked for, so an
// entry kept while offline uses the connection that was made for it.
void ParameterManager::BuildWriteWirelessCnfgCommands(const com::Variant& vAttribute) {
    CommandSequencer()->BuildWriteWirelessCnfgCommands(m_sCommunicationReference, vAttribute);
    endUnpackedRequests(CommandSequencer::kWriteWirelessConfiguration);
}

void ParameterManager::SendGenericCommand(const std::string& genericCommand, const std::string& variables,
                                          const std::string& InvokeId) {
    TraceAlways("Parametermanager --> SendGenericCommand started");
    // The caller's id is kept when there is one, so the command can be recognised under it; an
    // empty id is replaced by a new one.
    const std::string key = InvokeId.empty() ? newInvokeId() : InvokeId;
    // Both paths below hand over this same list, so its order is a contract with
    // BuildGenericCommand: command, variables, id, flag.
    std::vector<com::Variant> arguments{com::Variant(genericCommand), com::Variant(variables), com::Variant(key),
                                        com::Variant(false)};
    if (!m_sCommunicationReference.empty()) {
        BuildGenericCommand(arguments);
        startQueuedAction();
    } else if (ConnectWithConfirm(newInvokeId(), callbackSelf(), kGenericCommandConnect, false)) {
        addMethodEntry(key, "BuildGenericCommand", com::Variant(std::move(arguments)));
    }
    TraceAlways("Parametermanager --> SendGenericCommand ended");
}

void ParameterManager::SetOnlineState(long state) {
    const auto handler = m_objMessageHandler.lock();
    // Without the handler or the main object there is nobody to tell, and the state is dropped
    // without an error.
    if (!handler || !MainDtm())
        return;
    const std::string forTag = " [" + m_sSystemTag + "] ";
    // A trace with this line but not the matching "After" line shows that the call into the frame
    // did not return normally.
    TraceAlways("Pandev SetOnlineState - Before OnOnlineStateChanged" + forTag);
    handler->OnOnlineStateChanged(m_sSystemTag, state);
    TraceAlways("Pandev SetOnlineState - After OnOnlineStateChanged" + forTag);
}

// --- audit trail ---

void ParameterManager::WriteAuditTrailEntry(const std::string& text) {
    // A failure while writing the entry is swallowed, so the audit trail cannot stop the action it
    // records.
    com::resumeNext([&] {
        const auto main = MainDtm();
        const auto sink = m_objAuditTrail.lock();
        // AuditTrailBegin stands last so that a trail is opened only when all else is in place;
        // after a refused begin there is no write and no end.
        if (!main || !main->AuditTrailSupport() || !sink || !sink->AuditTrailBegin(m_sSystemTag))
            return;
        sink->AuditTrailWrite(m_sSystemTag, AuditTrailEvent(-1, text));
        sink->AuditTrailEnd(m_sSystemTag, true);
    });
}

// Writes the changes of a batch as one audit trail document between a single begin and end.
// Failures stay inside, as in WriteAuditTrailEntry.
void ParameterManager::SendAuditTrailVariableEvent(const AuditRecords& records) {
    TraceAlways("Parametermanager --> SendAuditTrailVariableEvent started");
    com::resumeNext([&] {
        auto document = std::make_shared<fdt::AuditTrailDocument>();
        for (const auto& record : records) {
            const std::string& name = record->name();
            TraceAlways("Parametermanager --> SendAuditTrailVariableEvent --> Name " + name);
            // The key value is never written to an audit trail; the other changes of the batch are.
            if (name == "KEY_VAL") {
                TraceAlways("Parametermanager --> SendAuditTrailVariableEvent skips " + name);
                continue;
            }
            // Records whose texts match after trimming are no change and get no entry, for example
            // an old value "7" with a new value "7 ", or a missing old value with a blank new one.
            if (valueText(record->OldValue()) == valueText(record->NewValue()))
                continue;
            auto entry = std::make_shared<fdt::AuditTrailEntry>();
            entry->setActionText(kOfflineAction);
            entry->setParameterChange(record);
            document->AuditTrailEntries()->Add(std::move(entry));
        }
        const auto sink = m_objAuditTrail.lock();
        // The count is tested before the begin, so a batch left empty by the skips above opens no
        // trail.
        if (document->AuditTrailEntries()->Count() == 0 || !sink || !sink->AuditTrailBegin(m_sSystemTag))
            return;
        std::string text;
        fdt::AuditTrailConverter converter;
        // The trail is already open here, so a document that cannot be rendered must still be
        // ended: false is passed to the end and, if the service exists, the user sees the
        // converter's error.
        const bool written = converter.Write(document, text);
        if (written)
            sink->AuditTrailWrite(m_sSystemTag, text);
        else if (m_objUserMessageService)
            m_objUserMessageService->ShowMessage(converter.errorString(), m_sSystemTag);
        sink->AuditTrailEnd(m_sSystemTag, written);
    });
    TraceAlways("Parametermanager --> SendAuditTrailVariableEvent ended");
}

// --- settings of the online engine ---

void ParameterManager::InitRetryValues() {
    TraceAlways("Parametermanager --> InitRetryValues started");
    const auto fields = com::Split(GetServiceEntry("RetriesAndTimeouts"), ";");
    // Exactly four fields are accepted, both retry counts first and then both waits: "4;6;2;1"
    // gives 4 retries with 2 seconds, and 6 with 1 second for data access. Three or five fields
    // lead to the defaults.
    const bool taken = fields.size() == 4 && com::resumeNext([&] {
        // All four fields are converted before any member is set, so one bad field cannot leave a
        // mix of old and new settings.
        const int16_t retries = com::CInt(com::Variant(fields[0]));
        const int16_t dataAccessRetries = com::CInt(com::Variant(fields[1]));
        const float wait = com::CSng(com::Variant(fields[2]));
        const float dataAccessWait = com::CSng(com::Variant(fields[3]));
        m_iRetriesSetting = retries;
        m_iDataAccessRetriesSetting = dataAccessRetries;
        m_fWaitSecondsSetting = wait;
        m_fDataAccessWaitSecondsSetting = dataAccessWait;
    });
    if (!taken) {
        m_iRetriesSetting = kDefaultRetries;
        m_iDataAccessRetriesSetting = kDefaultDataAccessRetries;
        m_fWaitSecondsSetting = kDefaultWaitSeconds;
        m_fDataAccessWaitSecondsSetting = kDefaultDataAccessWaitSeconds;
    }
    // The engine starts on the ordinary pair; Connect and Disconnect of the data access clients
    // switch it afterwards.
    m_iMaxRetries = m_iRetriesSetting;
    m_fRetryWaitSeconds = m_fWaitSecondsSetting;
    TraceAlways("Parametermanager --> InitRetryValues ended");
}

void ParameterManager::ReadDisconnectHandling() {
    TraceAlways("Parametermanager --> ReadDisconnectHandling started");
    const bool read = com::resumeNext([&] {
        // Read once per instance: the setting of the start-up holds for its whole life.
        if (!m_bAlwaysDisconnectRead) {
            // The flag is set only after the entry was fetched, so a fetch that fails is tried
            // again at the next call.
            m_sAlwaysDisconnect = GetServiceEntry("AlwaysDisconnect");
            m_bAlwaysDisconnectRead = true;
        }
        // Only the exact text "1" turns the setting on; an empty entry, "true" or "01" leaves it
        // off.
        const bool value = m_sAlwaysDisconnect == "1";
        if (value != m_bAlwaysDisconnect)
            Trace(std::string("Set Always Disconnect Flag to ") + (value ? "True" : "False"), ServiceType::comSupport);
        m_bAlwaysDisconnect = value;
    });
    // If the setting could not be read, the connection is not dropped after each sequence,
    // whatever the flag was before.
    if (!read)
        m_bAlwaysDisconnect = false;
    TraceAlways("Parametermanager --> ReadDisconnectHandling ended");
}

} // namespace PandevDtm
