#pragma once
// The DTM's parameter manager: it holds one DTM instance's data set and runs its online work.
// The kernel drives it through IDtmCustomizedParameter (start-up, the frame's parameter
// documents, persistence, device type, upload and download); pages reach it through the kernel
// for the variable lists, the data-set lock, the configuration data and its events.
//
// The online engine: an action connects first when offline (one connect request, and a deferred
// step run by name when it is answered), then exactly one transaction is on the wire at a time;
// the communication object's answers come back on IBaseCommunicationCallback, are evaluated,
// retried as configured and end their action by its confirmation id.
//
// Ownership: Main creates one per instance and owns it. It owns its variable lists ("Offline",
// the data set; "Online", values read for compare), its command definitions and the data set's
// document, each list and command object created on first use. The DTM object, the kernel's
// views, the function catalogue and the frame's container are held weakly; the schema cache, the
// resource server and the user-message service are services the kernel shares. The requests on
// the wire and the deferred steps are its own; a step refers back to it weakly.

#include "core/device/ShownValue.h"
#include "core/dtm/UnusedFileNotices.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/WriteAccount.h"
#include "core/parameters/HandedDocument.h"

#include "com/Collection.h"
#include "com/Dispatchable.h"
#include "com/Error.h"
#include "com/Event.h"
#include "com/Object.h"
#include "com/Variant.h"
#include "dataaccess/IZEBDataAccess.h"
#include "dataaccess/IZEBDataAccessExtentA.h"
#include "fdt/DtmVariable.h"
#include "fdt/Fdt_dataType.h"
#include "plinth/IBaseCommunicationCallback.h"
#include "plinth/IDtmCustomizedParameter.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace CommandArgs {
class CXML_Parameter;
}

namespace PandevCommand {
class CXML_FDT;
class CXML_HARTCommand;
} // namespace PandevCommand

namespace ZEBPDAccessInformation {
class CXML_Information;
class CXML_Parameter;
} // namespace ZEBPDAccessInformation

namespace ZEBPDFunctionAccess {
class CXML_Values;
}
namespace ZEBPDParameterAccess {
class CXML_Access;
}

namespace fdt {
class AuditTrailParameterChange;
class CommunicationError;
class DocumentationRoot;
class DocumentationSection;
class DtmDeviceType;
class DtmVariable;
class DtmParameter;
class DtmParameterDocument;
class IDtm;
class IFdtTopology;
class VariableList;
class VariablesDocument;
} // namespace fdt

namespace plinth {
class NoticeQueue;
class AuditTrailSink;
class DeferredCallQueue;
class DtmControlSupport;
class InvokeIdGenerator;
class PlinthDtmMain;
class PlinthDtmMessageHandler;
class ResourceServer;
} // namespace plinth

namespace PandevDtm {

class ChangedVariablesText;
class CommandEvaluator;
class CommandGenerator;
class CommandSequencer;
class FunctionManager;
class GenericCommandManager;
class Main;
class MethodEntry;
class OnlineRequestEntry;
class ParameterListManager;
class SingleDataAccessEntry;
struct DeviceIdentity;

class ParameterManager : public com::Object,
                         public plinth::IDtmCustomizedParameter,
                         public dataaccess::IZEBDataAccess,
                         public dataaccess::IZEBDataAccessExtentA,
                         public plinth::IBaseCommunicationCallback,
                         public com::Dispatchable {
public:
    static constexpr const char* ProgId = "PandevDtm.ParameterManager";
    static constexpr const char* ClassId = "{78269600-ED63-4233-B3AF-F9C05CD133C1}";

    // The schemas every instance registers at start-up, in this order.
    static constexpr const char* kSchemaFiles[] = {
        "PandevCommandSchema.xml",        "CommandArgsSchema.xml",      "ParameterListSchema.xml",
        "ZEBAccessInformationSchema.xml", "ZEBFunctionAccessSchema.xml", "ZEBParameterAccessSchema.xml",
        "ScreenPlanSchema.xml",           "HARTCommonTablesSchema.xml"};

    using RequestCollection = com::Collection<std::shared_ptr<OnlineRequestEntry>>;
    using MethodCollection = com::Collection<std::shared_ptr<MethodEntry>>;
    using ChannelCollection = com::Collection<std::shared_ptr<com::Object>>;

    ParameterManager();
    ~ParameterManager() override;
    ParameterManager(const ParameterManager&) = delete;
    ParameterManager& operator=(const ParameterManager&) = delete;

    // --- _ParameterManager ---
    // Upload and download refuse while the HART read-only mode is on under a safety module.
    bool bEnableSilMode = true;
    // True after every SetParameters; Main clears it once it has forwarded the frame's call.
    bool bIsBDMParam = false;
    // The frame's container from InitParameter; nothing before, or once the frame let it go.
    std::shared_ptr<fdt::IFdtContainer> Fdt_container() const { return m_Fdt_container.lock(); }

    int16_t Get_LockCount() const { return m_iLockCount; }
    int16_t LockCount() const { return m_iLockCount; }
    // Takes a data-set lock; only the first asks the kernel. False when the kernel refuses it:
    // the caller then works read-only.
    bool IncrementLocks();
    // Gives a lock back; the last one saves a changed data set and unlocks it. True, without
    // asking the kernel, when no lock is held.
    bool DecrementLocks();

    // The HART read-only mode: each get reads the offline variable HART_READ_ONLY_MODE again (0
    // when there is none); a put is only remembered until then. A value that is no Boolean raises.
    bool IsSILMode();
    void IsSILMode(bool value) { m_bSILMode = value; }
    // Whether the parent DTM in the frame's topology is a safety module. A negative answer is
    // remembered while the communication is set; a failing step answers False.
    bool IsParentQX512();
    // The states the next generated data set carries.
    void DataSetState(int32_t state) { m_iDataSetState = state; }
    void StorageState(int32_t state) { m_iStorageState = state; }

    // The objects of the instance, each created on first use with the schema cache and the DTM
    // object held at that moment (nothing before InitParameter), and the same object from then on.
    std::shared_ptr<PandevDtm::ParameterListManager> ParameterListManager();
    std::shared_ptr<PandevDtm::ParameterListManager> OnlineParameterListManager();
    std::shared_ptr<PandevDtm::GenericCommandManager> GenericCommandManager();
    // The request packer, whose command definitions are this instance's.
    std::shared_ptr<PandevDtm::CommandGenerator> CommandGenerator();
    // The request queue, started with this instance's lists, definitions, packer and SIL mode.
    std::shared_ptr<PandevDtm::CommandSequencer> CommandSequencer();

    // True when the offline UNIV_CMD_REV is exactly 6.
    bool HART6Support();
    // The owning DTM object, held weakly (it owns this object); only the first put is kept.
    void MainDtm(const std::shared_ptr<Main>& main);
    std::shared_ptr<Main> MainDtm() const { return m_mainDtm.lock(); }
    // The device type of the DTM instance; nothing until one is put.
    virtual std::shared_ptr<fdt::DtmDeviceType> deviceType() { return m_objDeviceType; }
    virtual void deviceType(std::shared_ptr<fdt::DtmDeviceType> type) { m_objDeviceType = std::move(type); }

    // The offline list's type and value of a variable; the value with its origin, so that a page
    // shows it only as the one way of showing gives it.
    fdt::Fdt_dataType GetParameterType(const std::string& name);
    ShownValue GetParameterValue(const std::string& name);
    // The text goes to the frame as an error message of this instance.
    void SendOnErrorMessage(const std::string& message);
    // Whether every variable of the variables document may be applied to the data set.
    bool VariablesOK(const std::string& vars);
    // Stores the variables of the document whose values differ from the data set's and asks the
    // frame to save when one was stored; a document that does not load changes nothing.
    void ApplyConfigData(const std::string& vars);
    // Takes into the data set, as read from the device, the value of each named variable that the
    // device's read beside the data set (OnlineParameterListManager) brought, and asks the frame
    // to save when one changed. Answers the names it did not take: the read brought no value.
    std::vector<std::string> TakeReadValues(const std::vector<std::string>& names);
    // Whether the data set's value of the variable is one a configuration write tried and the
    // device refused: it stays changed until a write brings it into the device or a read replaces it.
    bool ValueNotWritten(std::string_view name) const;
    // The account of the last ended write of the action (the download, the configuration write,
    // the wireless write): what happened to each value it carried. Set before the action's end is
    // told, kept until its next write ends; nothing before the first.
    const WriteAccount* EndedWrite(int32_t action) const;
    // The warnings the device's answers gave in the last run of a page's action (" Command 95:
    // <text>." each), told with its end; empty when none.
    std::string ActionWarnings(int32_t action) const;
    // Values a command the device took has changed, and which no answer has told since (their
    // read-back failed): they are no longer known. Each holds no value, as one never read: it
    // shows "-/-", no write sends it in place of the device's, and no document carries it.
    void ValuesNoLongerKnown(const std::vector<std::string>& names);

    // True when the folder exists and a test file can be written into it and deleted again.
    bool CheckWriteOnPath(const std::string& sPath);
    // The same for the program folder's "\DTM\HART", created when missing.
    bool CheckWriteOnAppPath();
    // Whether the instance stands for the generic device type; worked out whenever the device
    // type is taken (start-up, SetDeviceType, the default data set).
    bool Generic() const { return m_bGeneric; }
    // The next saved data set is announced to the frame once more.
    void CheckPersistant(bool value) { m_bCheckPersistant = value; }

    // --- __ParameterManager: the arguments are passed by reference ---
    // The variables document of the changed offline variables.
    com::Event<std::string&> ParameterChanged;
    com::Event<std::string&> InformationAvailable;
    // The command number and one status text.
    com::Event<std::string&, std::string&> DeviceStatus;
    // The confirmation id of the finished sequence, and its result.
    com::Event<int32_t&, bool&> SequenceFinished;
    // The confirmation id of a page's command, and its result.
    com::Event<int32_t&, bool&> UserDefinedCommandFinished;
    com::Event<bool&> GoingOnline;
    com::Event<> RestoreData;

    // --- for the other classes of the DTM library ---
    // A device of another type answered: the connected device is marked as wrong.
    void PutDeviceIDsInSDA(const DeviceIdentity& longAddress);
    bool wrongDevice() const { return m_bWrongDevice; }
    // A device of another type was refused, with the words the user was told: the action it
    // ended names them as its cause.
    void NoteRefusedDevice(const std::string& why) { m_sRefusedDevice = why; }
    // One audit-trail event with the text, when the DTM keeps an audit trail and the frame takes
    // an entry now. Errors are ignored.
    void WriteAuditTrailEntry(const std::string& text);
    // The online state (the kernel's values) to the frame, when the kernel and the DTM are there.
    void SetOnlineState(long state);
    // The retry pair in force: retries and the wait before each, in seconds.
    int16_t maxRetries() const { return m_iMaxRetries; }
    float retryWaitSeconds() const { return m_fRetryWaitSeconds; }
    // Whether the DTM disconnects after each online sequence.
    bool alwaysDisconnect() const { return m_bAlwaysDisconnect; }
    // The data set's document: the device type, the states and the device part, which every
    // document handed out shares.
    const std::shared_ptr<fdt::DtmParameterDocument>& dataSetDocument() const { return m_objDtmParameter; }
    // The major number of the device type's version text (1 unless it has exactly two parts).
    int16_t DeviceTypeMajorVersion() const;
    // After a lookup of a device type's definition file of the kind found none: shows the user,
    // as a warning, each file of the kind in the folder that the lookup passed over, with the
    // reason, followed by the closing text; a file is named once while the DTM lives.
    void NoticeUnusedDeviceFiles(std::string_view kind, std::string_view folder, int32_t manufacturerId,
                                 int32_t deviceType, std::string_view versionText, std::string_view closing = {});

    // Closes the connection before the frame releases the communication, or leaves the release
    // to the answer still on its way; False when nothing can be prepared in this state.
    virtual bool InvokeDisconnectIfNeeded();
    virtual void ResetCommandDefinitions();
    // Reads the device's additional status (command 48, connecting first when offline) and
    // answers the device status document; waits, letting messages through, until the answer is
    // in or the communication stays silent for the time-out. Empty while another read waits.
    virtual std::string GetDeviceStatus();
    // The communication was aborted: every open online action ends as failed and the engine
    // goes offline with nothing left open. The user is told unless nothing was open (no
    // connection, no action) or the communication is being released. Never raises.
    virtual void Abort();
    // The export text of the data set: identity, device type version, persistent data set and
    // the project's command definitions; empty on failure.
    virtual std::string Export();
    // Takes an export text back into the data set, and its command definitions into the project
    // when the project has none; False, with the reason shown, when it refuses the text.
    virtual bool Import(const std::string& text);

    // --- IDtmCustomizedParameter ---
    // Takes the kernel's services, registers the schemas, checks the project folder, copies the
    // templates when asked to, chooses the HART communication, and loads the data set handed in
    // before (or builds the default one). Failures are reported to the frame, not raised.
    void InitParameter(const std::string& systemTag, std::weak_ptr<fdt::IFdtContainer> container,
                       const std::vector<std::weak_ptr<plinth::Communication>>& communicationKernels,
                       std::shared_ptr<plinth::UserMessageService> userMessageService,
                       std::shared_ptr<xml::SchemaCache> schemaCache) override;
    // The data set as the frame reads it; built again only after a change.
    std::string GetParameters(const std::string& systemTag, const std::string& parameterPath) override;
    // Takes the frame's document over into the data set; refused while another client holds the
    // data set, for an observer, and when its variables do not fit the data set.
    bool SetParameters(const std::string& systemTag, const std::string& parameterPath,
                       const std::string& parameters) override;
    // The data set to store; the frame is told of a changed one.
    std::string GetPersistentParameters() override;
    std::vector<std::string> DeviceGivenNames() override;
    std::vector<std::string> DeviceReadNames() override;
    std::optional<std::vector<std::string>> WorkNames() override;
    // The stored data set's document; with the version of the data set it was made from (the export).
    std::string persistentParameters(bool withVersion);
    // The stored data set's document as the data set holds it now, without storing it: nothing
    // when it cannot be written (the converter's words in error). Only a text to store makes the
    // variables it reads.
    std::optional<std::string> persistentText(bool withVersion, std::string& error, bool toStore);
    // Tells the frame the data set changed, with its stored document, when it changed since it
    // was last told (or loaded): every other client of the project takes it. Nothing is told
    // before the data set is loaded, nor of a change another client passed on.
    void announceChanges();
    void announceChanges(const std::string& text);
    // Keeps the stored data set for InitParameter; True once it is kept.
    bool SetPersistentParameters(const std::string& data) override;
    // The stored data set as it loads; nothing, with the reason (no document, not a data set, no
    // device part), when it cannot be loaded.
    std::shared_ptr<fdt::DtmParameterDocument> readStoredDataSet(const std::string& data, std::string& reason);
    bool Verify() override;
    // Whether every variable of the document equals the data set's.
    bool Compare(const std::string& parameters) override;
    std::shared_ptr<com::Object> GetChannels() override;
    void SetChannels(std::shared_ptr<com::Object> channels) override;
    std::string GetBusMasterConfiguration() override;
    std::string GetDocumentation(const std::string& functionCall) override;
    std::string GetErrorMessage() override { return m_sLastErrorMessage; }
    // Start the sequence (connecting first when offline); False when refused: read-only mode
    // under a safety module, another upload, download or compare running, the data set locked
    // elsewhere, or a connect that cannot start. A started sequence reports its end, with its
    // success, to the frame and to FunctionManager::InvokeFunctionRequestFinished.
    bool Download(const std::string& parameterPath, const std::string& invokeId) override;
    bool Upload(const std::string& parameterPath, const std::string& invokeId) override;
    // Marks the running action as cancelled: the next answer ends it and disconnects; TimeOUT
    // ends it after the time-out when no answer comes. True when the time-out was armed.
    bool CancelOnline(const std::string& invokeId) override;
    // Whether an upload, download, compare or device-status read runs under the invoke id
    // (compared exactly) and has not told its end: what the frame's CancelAction may name.
    bool CarriesAction(const std::string& invokeId) const;
    // The queued requests are not sent: each action and data access request they belong to ends
    // failed, through the DTM's record of accepted requests where the frame or a client asked.
    void EndQueuedRequests() { endLeftOverRequests(); }
    // The DTM loses its communication, lets go or aborts: an upload or download that has not told
    // its end can never end by its answers, so it ends here, failed (nothing when none runs).
    void EndActionsForRelease();
    // The DTM let go: nothing of its online work may outlive it, since a page the frame still
    // holds keeps this object alive. Every watch and deferred call is cancelled and the requests
    // on the wire, queued or waiting for a connection are dropped, telling nobody: the frame and
    // the clients heard the end of every request they were owed before.
    void StopForRelease();
    // Reads the device into the online list and compares it with the data set, waiting (letting
    // messages through) until the read ends or the communication stays silent for the time-out;
    // the compare document with the result, or with the error that kept it from being made.
    std::string CompareOnline() override;
    std::string GetChangedParameters() override;
    // Merges the variables of another client's changed data set.
    bool SetChangedParameters(const std::string& systemTag, const std::string& parameterPath,
                              const std::string& parameters) override;
    // Takes the device type of a device-type document.
    bool SetDeviceType(const std::string& deviceType) override;

    // --- IZEBDataAccess, IZEBDataAccessExtentA: pages, designed screens and the frame's single
    //     data access read, write and run device functions; answers go to the client's callback ---
    std::string Connect(std::weak_ptr<dataaccess::IZEBDataAccessCallback> callback) override;
    void Disconnect(const std::string& reference) override;
    bool ReadParameter(const std::string& reference, const std::string& invokeId,
                       const std::string& accessInformation) override;
    bool WriteParameter(const std::string& reference, const std::string& invokeId,
                        const std::string& parameterAccess) override;
    bool ExecuteFunction(const std::string& reference, const std::string& invokeId,
                         const std::string& functionAccess) override;
    std::string AccessInformation(const std::string& reference) override;
    void Abort(const std::string& reference) override;
    std::string AccessExtendedInformation(const std::string& reference, int16_t manufacturerId,
                                          int16_t deviceTypeId) override;

    const std::string& systemTag() const { return m_sSystemTag; }
    // The communication kernel that speaks HART, from InitParameter; nothing before.
    std::shared_ptr<plinth::Communication> communication() const { return m_objCommunication.lock(); }

protected:
    // The response evaluation, started with this instance's tag, schema cache, message service
    // and DTM object. Internal to the library: the online engine evaluates every answer through
    // it (protected rather than private so that a test's subclass can reach it).
    std::shared_ptr<PandevDtm::CommandEvaluator> CommandEvaluator();

private:
    // --- services (ParameterManager.cpp) ---
    std::shared_ptr<plinth::PlinthDtmMain> kernel() const;
    // The notices of this DTM, for its waits to hold; none when it has no kernel any more.
    std::shared_ptr<plinth::NoticeQueue> notices() const;
    // Waits the settling time, pumping, its notices held.
    void settle();
    // The resource text of the number; empty without a resource server.
    std::string resourceText(long number) const;
    // The text goes to the frame as an error message of this instance, when the kernel is there.
    void reportError(const std::string& text) const;
    // The list held, created with the name when none is held yet.
    const std::shared_ptr<PandevDtm::ParameterListManager>& list(std::shared_ptr<PandevDtm::ParameterListManager>& held,
                                                                 const char* name);
    void SetTagVariable(const std::string& tag);
    // The device type's name is the generic one, or its ids are both 0.
    static bool isGenericType(const fdt::DtmDeviceType& type);
    // Takes the device type and works out what depends on it: its version text and Generic.
    void takeDeviceType(std::shared_ptr<fdt::DtmDeviceType> type);
    bool parentIsSafetyModule(std::string& parentName);

    // --- start-up (ParameterManager_Startup.cpp) ---
    void takeKernelServices(const std::shared_ptr<plinth::UserMessageService>& userMessageService,
                            const std::shared_ptr<xml::SchemaCache>& schemaCache,
                            std::weak_ptr<fdt::IFdtContainer> container);
    void checkProjectFolder(const std::string& path);
    // True when one of the kernels speaks HART.
    bool chooseCommunication(const std::vector<std::weak_ptr<plinth::Communication>>& communicationKernels);
    void restoreDataSet(bool withHartCommunication);
    void loadPendingDataSet();
    // The identity under which the command definitions of a loaded data set are chosen, from the
    // values the offline list holds, or first from the data set's own variables (where they name
    // none, the list's), before the list stores them.
    void setCommandDeviceType(const fdt::DtmVariableList* loaded = nullptr);
    // The stored values that the definitions no longer describe stay in the data set, stored as
    // they came and used by no command; the user is told their names once.
    void keepUndescribedValues(const fdt::DtmVariableList& stored);
    // The values stored under other definitions than those that now describe them, converted to
    // the new data type or size where that is exact; the others stay as they are, are written by
    // no command, and the user is told their names with both shapes in one message, except the
    // names in told (kept before, and named then).
    void reshapeStoredValues(const std::unordered_set<std::string>& told = {});
    // The names of the values now kept under other definitions than those that describe them.
    std::unordered_set<std::string> keptAsideNames();
    void TemplateHandling();
    bool CopyTemplatesToProjectRelatedPath();
    void reportTemplateFailure(const std::string& projectFolder, const std::string& description);
    std::string projectRelatedPath() const;
    // Appends a line to the folder's test file and deletes it again; raises on failure.
    static void writeTestFile(const std::string& folder);
    // The write check of CheckWriteOnPath: nothing when the folder takes the test file, else why
    // not (76 for a missing folder; otherwise the failure with the system's cause alone).
    std::optional<com::Error> writeCheckFailure(const std::string& sPath);

    // --- the data set (ParameterManager_DataSet.cpp) ---
    // A document around the stored device part, updated in place from the offline list, holding
    // the variables given.
    std::shared_ptr<fdt::DtmParameterDocument> documentFor(std::shared_ptr<fdt::VariableList> variables);
    // Whether every variable of a variables document, or of a document already read, is one of
    // the data set's under its own data type: a document the frame handed in is judged as read,
    // not written out and read again.
    bool NewVariablesAreWellDefined(const std::string& variablesDocument);
    bool NewVariablesAreWellDefined(const fdt::DtmVariableList& variables);
    bool isKnownVariable(const std::shared_ptr<fdt::DtmVariable>& variable);
    // Why the variable does not fit the data set ("PROBE_LEVEL: the DTM has no such variable");
    // empty when it fits.
    std::string unfitVariableText(const std::shared_ptr<fdt::DtmVariable>& variable);
    void SetDefaultParameter();
    bool BuildDefaultParameterDocument();
    std::string documentLink() const;
    bool IsParentSafetyModule(const std::string& parent) const;
    // Sends the pending audit-trail records of the offline list and starts an empty collection.
    void auditPendingChanges();
    bool takeFrameDocument(const std::shared_ptr<fdt::DtmParameterDocument>& incoming);

    // --- configuration data, audit trail and settings (ParameterManager_ConfigData.cpp) ---
    bool applyVariable(const std::shared_ptr<fdt::DtmVariable>& variable);
    using AuditRecords = com::Collection<std::shared_ptr<fdt::AuditTrailParameterChange>>;
    void SendAuditTrailVariableEvent(const AuditRecords& records);
    void InitRetryValues();
    void ReadDisconnectHandling();

    // --- members ---
    std::weak_ptr<Main> m_mainDtm;
    std::string m_sSystemTag;
    // The kernel's views (the kernel is Main's).
    std::weak_ptr<fdt::IDtm> m_objIDtm;
    std::weak_ptr<plinth::PlinthDtmMessageHandler> m_objMessageHandler;
    std::weak_ptr<plinth::DtmControlSupport> m_objControlSupport;
    std::weak_ptr<plinth::AuditTrailSink> m_objAuditTrail;
    std::shared_ptr<plinth::UserMessageService> m_objUserMessageService;
    std::shared_ptr<xml::SchemaCache> m_objSchemaCache;
    std::weak_ptr<fdt::IFdtContainer> m_Fdt_container;
    std::weak_ptr<fdt::IFdtTopology> m_objTopology;
    std::weak_ptr<PandevDtm::FunctionManager> m_objFunctionManager;
    std::shared_ptr<plinth::ResourceServer> m_objResourceServer;
    std::weak_ptr<plinth::Communication> m_objCommunication;

    std::shared_ptr<fdt::DtmParameterDocument> m_objDtmParameter;
    UnusedFileNotices m_unusedFiles;
    std::shared_ptr<ChannelCollection> m_objChannels;
    std::shared_ptr<plinth::InvokeIdGenerator> m_objInvokeIdGenerator;
    std::shared_ptr<plinth::DeferredCallQueue> m_TimeOut_Queue;
    std::shared_ptr<plinth::DeferredCallQueue> m_SDA_Queue;
    std::shared_ptr<RequestCollection> m_colOnlineRequests;
    std::shared_ptr<MethodCollection> m_colMethodEntries;
    std::shared_ptr<RequestCollection> m_colDisconnectInvokeIDs;
    std::shared_ptr<com::Collection<int16_t>> m_colNotImplementedCommands;

    std::shared_ptr<PandevDtm::ParameterListManager> m_objParameterListManager;
    std::shared_ptr<PandevDtm::ParameterListManager> m_objOnlineParameterListManager;
    std::shared_ptr<PandevDtm::GenericCommandManager> m_objGenericCommandManager;
    std::shared_ptr<PandevDtm::CommandGenerator> m_objCommandGenerator;
    std::shared_ptr<PandevDtm::CommandSequencer> m_objCommandSequencer;
    std::shared_ptr<PandevDtm::CommandEvaluator> m_objCommandEvaluator;
    com::Connection m_offlineListChanged;
    std::shared_ptr<fdt::DtmDeviceType> m_objDeviceType;

    std::string m_sResourcePath;
    std::string m_sSchemaPath;
    int16_t m_iLockCount = 0;
    int16_t m_iRetryCounter = 0;
    int16_t m_iMaxRetries = 0;
    float m_fRetryWaitSeconds = 0;
    int16_t m_iRetriesSetting = 0;
    int16_t m_iDataAccessRetriesSetting = 0;
    float m_fWaitSecondsSetting = 0;
    float m_fDataAccessWaitSecondsSetting = 0;
    bool m_bAlwaysDisconnect = false;
    bool m_bAlwaysDisconnectRead = false;
    std::string m_sAlwaysDisconnect;
    bool m_bSILMode = false;
    bool m_bParentIsSafetyModule = false;
    bool m_bParentCheckedNegative = false;
    bool m_bWrongDevice = false;
    bool m_bGeneric = false;
    bool m_bCheckPersistant = false;
    // The data set's count of changes when it was last announced to the frame (or loaded), and the
    // document announced; nothing before the data set is loaded.
    std::optional<uint64_t> m_announcedChanges;
    std::optional<std::string> m_announcedText;
    // Set while the data set takes another client's change: that is not announced back.
    bool m_takingOthersChange = false;
    // Set while a road takes many values at once: it tells them once, at its end.
    bool m_holdingAnnouncement = false;
    // Set while an import hands its document in: its values are taken whole, by its record.
    bool m_importing = false;
    std::string m_sDeviceTypeVersion;
    int32_t m_iDataSetState = 0;
    int32_t m_iStorageState = 0;
    // The parameter document GetParameters handed out last, and whether it must be built anew.
    // Immutable: a default document's text is shared by the instances of one device type.
    std::shared_ptr<const std::string> m_sParameterDocument;
    // What m_sParameterDocument says, when it was written from this DTM's own objects, and the
    // version it carries.
    std::shared_ptr<const HandedDocument::Said> m_parameterDocumentSaid;
    std::string m_parameterDocumentVersion;
    bool m_bRebuildParameters = true;
    // The data set's count of changes when m_sParameterDocument was made.
    uint64_t m_parameterDocumentChanges = 0;
    // The versions of the data set handed out: a document handed back is read against its own.
    HandedDocument m_handedDocument;
    // The stored data set SetPersistentParameters read and checked, until InitParameter loads
    // it: read once, not again at the load.
    std::shared_ptr<fdt::DtmParameterDocument> m_pendingDataSet;
    std::string m_sLastErrorMessage;

    // --- frame services: import and export (ParameterManager_ImportExport.cpp), the documentation
    //     of a function (ParameterManager_Documentation.cpp) ---
public:
    // The packed product codes of the installation's packages whose install properties the
    // about documentation shows, the DTM's own package first.
    static constexpr const char* kProductCodes[] = {
        "7C2B41E09A3D45F8B6E10D5C28A4F937", "3F9A0D6E12B84C57A0E9D4F6B1C28A35", "A81D5C3E47F2409B9E6C0B2D7F3A1E48",
        "5E07B9C1D3A84F6298B1E4C0A7D25F13", "C4A92E6F0B1D4837A5F8E2C9D06B3A71", "1B6F83D2E9C0475AB3D1F8E6A2C94D05"};
    // The active device status messages, one text each, in the order they became active.
    std::vector<std::string> LastStatusInformation() const;

private:
    // The project's command definitions file of a device type.
    std::string commandDefinitionsFile(int32_t manufacturerId, int32_t deviceTypeId, int16_t majorVersion,
                                       int16_t languageId) const;
    // The text of the project's command definitions file; empty when there is none or it does
    // not load.
    std::string projectCommandDefinitions(const std::string& file) const;
    // The command definitions an import carries, in place before its parameters are checked: the
    // file written (when a name is given; raises when it cannot be), and the definitions of the
    // imported device type loaded. Answers the identity the definitions had before.
    std::pair<int32_t, int32_t> takeCarriedDefinitions(const std::string& file,
                                                       const std::shared_ptr<PandevCommand::CXML_FDT>& commands,
                                                       int32_t manufacturerId, int32_t deviceTypeId,
                                                       const std::string& version);
    // Undoes that for a refused import: the file written goes, the definitions are those of before.
    void dropCarriedDefinitions(const std::string& file, std::pair<int32_t, int32_t> before);
    // The text goes to the user as a message of this instance.
    void showMessage(const std::string& text) const;
    // The documentation of the function the call names; nothing when it has none (or for an
    // observer). Raises when the data set cannot be read.
    std::shared_ptr<fdt::DocumentationRoot> documentationRoot(const std::string& functionCall);
    bool finishDocumentation(const std::string& rendered, std::string& result);
    std::shared_ptr<fdt::DocumentationSection> BuildAboutSection();
    std::string fdtVersionText();

    std::vector<std::string> m_vStatusMessages;
    // For each entry of the status list, the command whose answers give its text (a response
    // code's warning is that command's alone), or kDeviceStatusOwner for a text of the field
    // device status, which every answer carries.
    std::map<std::string, int16_t> m_statusOwners;
    static constexpr int16_t kDeviceStatusOwner = -1;

    // --- the online engine: connect, one transaction at a time, answers, retries, upload and
    //     download (ParameterManager_Online.cpp, _Responses.cpp, _Evaluation.cpp, _Actions.cpp,
    //     _Operations.cpp; the single-data-access and device-status routines it calls in
    //     _SingleDataAccess.cpp and _DeviceStatus.cpp) ---
public:
    // Confirmation ids the engine treats by themselves.
    static constexpr int32_t kUploadAction = 1900;
    // The longest wait for the answer to a connect or transaction on the wire.
    static constexpr int64_t kAnswerBoundMs = 30000;
    static constexpr int32_t kDownloadAction = 1901;
    static constexpr int32_t kDeviceStatusAction = 1902;
    static constexpr int32_t kUploadForCompareAction = 1906;
    static constexpr int32_t kSingleDataAccessAction = 2001;

    // --- IBaseCommunicationCallback: the communication object's answers, one call each ---
    void OnConnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnDisconnectResponse(const std::string& invokeId, const std::string& response) override;
    void OnTransactionResponse(const std::string& invokeId, const std::string& response) override;
    void OnAbort(const std::string& communicationReference) override;
    void VerifyConnectionRequest(const std::string& first, const std::string& second) override;
    // Makes sure a join key in the answer to one of the engine's requests is masked before the
    // answer is traced; the DTM object calls it too, as it traces the answer before handing it on.
    void registerSecretsOf(const std::string& invokeId, const std::string& response);

    // The engine's connect with the short tag for another requester (confirmation id 0); its
    // answer is handed on to that callback. True when the request is on its way or parked
    // behind a connect already on its way.
    bool Connect(const std::string& InvokeId, std::weak_ptr<plinth::IBaseCommunicationCallback> Callback);
    // The engine's disconnect; True when the communication object took the request.
    bool Disconnect(const std::string& CommunicationReference, const std::string& InvokeId,
                    std::weak_ptr<plinth::IBaseCommunicationCallback> Callback);

    // The steps a deferred call runs by name once a connect has been answered: each queues the
    // requests of its online action on the open connection. The argument of the download,
    // upload and compare builders is accepted and ignored.
    void BuildWriteConfigurationCommands(const com::Variant& vAttribute);
    void BuildReadCyclicDiagnosisCommand(const com::Variant& vAttribute);
    void BuildDownloadCommands(const com::Variant& vAttribute);
    void BuildUploadCommands(const com::Variant& vAttribute);
    void BuildUploadForCompareCommands(const com::Variant& vAttribute);
    void BuildObservationCommands(const com::Variant& vAttribute);
    // sAttribute: the command-frame document, the variables document (or the late-binding
    // placeholder), the invoke id, the late-binding flag. Queues one request per command of the
    // document; a document that does not load queues nothing.
    void BuildGenericCommand(std::vector<com::Variant>& sAttribute);
    // Run by name from the time-out queue after a cancel.
    void TimeOUT(com::Variant& InvokeId);

    // The connection in use; empty while offline.
    const std::string& CurrentCommunicationReference() const { return m_sCommunicationReference; }
    // Blocks the thread for the time, running nothing meanwhile.
    static void PauseMilliseconds(int32_t milliseconds);
    // A communication error of the kind with the text and the offline TAG.
    std::shared_ptr<fdt::CommunicationError> NewErrorObject(int32_t kind, const std::string& text);
    // The last failure of a compare or a connect; nothing before one.
    const std::shared_ptr<fdt::CommunicationError>& lastError() const { return m_objLastError; }
    // Requests on their way (connects, the transaction on the wire, disconnects), and the steps
    // that wait for a connect.
    const RequestCollection& onlineRequests() const { return *m_colOnlineRequests; }
    const MethodCollection& methodEntries() const { return *m_colMethodEntries; }

protected:
    const com::DispatchTable& dispatchTable() const override;

private:
    // --- sending (ParameterManager_Online.cpp) ---
    bool ConnectWithConfirm(const std::string& invokeId, std::weak_ptr<plinth::IBaseCommunicationCallback> callback,
                            int32_t confirmationId, bool useLongTag);
    bool ConnectAction(const std::shared_ptr<OnlineRequestEntry>& request, bool useLongTag);
    std::string BuildConnectRequestDocument(bool useLongTag);
    void StartNextTransaction();
    // Sends the request (a single-data-access request already sent on this connection is
    // answered instead, and the next one taken); False when it could not be sent, with text 1619
    // shown unless the engine is closing the connection after a failed command: it is no longer
    // registered and waits again at the head of the queue, for the
    // caller's failure handling to end it.
    bool NextTransaction(std::shared_ptr<OnlineRequestEntry>& request);
    // Whether a disconnect of the engine's own is on its way.
    bool closingConnection() const;
    // Empties the queue; each action that had a request in it hears it failed, once, so that no
    // page waits for an end that never comes (an upload or download ends by its own invoke id, a
    // data access request by its own record). Actions among the exceptions (already told) are
    // left alone.
    void endLeftOverRequests(const std::set<int32_t>& told = {});
    // The sequencer's next request; an action whose ending request was dropped ends.
    std::shared_ptr<OnlineRequestEntry> nextRequest();
    // Ends the actions whose ending requests the sequencer dropped or never queued.
    void endDroppedActions();
    // Whether the action is a page's own command (not the upload, download, compare, data access
    // or configuration write, which tell their ends themselves).
    static bool isPageCommand(int32_t confirmationId);
    void endUnsentCommand(const OnlineRequestEntry& dropped, const std::vector<int16_t>& unsent);
    // The page's completion event of the action, with False; False when the action has none.
    bool reportActionFailed(int32_t confirmationId);
    std::string LateBindingRequest(const OnlineRequestEntry& request);
    // This object as the receiver of its own requests' answers.
    std::weak_ptr<plinth::IBaseCommunicationCallback> callbackSelf();
    std::shared_ptr<com::Dispatchable> dispatchSelf();
    std::string newInvokeId() const;
    // The requests as they stand, to walk while the calls made on the way change the collection.
    static std::vector<std::shared_ptr<OnlineRequestEntry>> snapshot(const RequestCollection& requests);
    // The connected DTM queues an action's requests and starts sending unless an answer is due.
    void startQueuedAction();
    // A deferred step, run by name on this object once the connect is answered.
    void addMethodEntry(const std::string& key, const std::string& functionName, com::Variant arguments);
    void showProgress(long percent, bool show) const;
    void hideProgress() const { showProgress(0, false); }
    void finishFunctionRequest(bool result) const;
    bool isBusyBlocked() const;

    // --- answers (ParameterManager_Responses.cpp) ---
    void connectResponse(const std::string& invokeId, const std::string& response);
    // The connect answered without a reference: the action and every connect waiting with it fail.
    void failConnect(const std::string& invokeId);
    std::set<int32_t> endDeferredActions();
    std::vector<int32_t> actionsOfStep(const MethodEntry& step);
    void runDeferredSteps(const std::string& invokeId);
    void retryWithLongTag(const std::string& invokeId);
    void forgetConnectRequests(const std::string& invokeId);
    std::string EvaluateConnectResponse(const std::string& response);
    std::string evaluateConnect(const std::string& response);
    void reportConnectFailure(const std::string& text, long errorType);
    // The command-0 step that reads the identity before the action's own requests.
    void queueIdentityStep();
    bool EvaluateDisconnectResponse(const std::string& response);
    void disconnectAnswered();
    // False when the answer ended a cancelled action or a release in progress.
    bool transactionAnswered(const std::string& invokeId, const std::string& response);
    void endForRelease(const std::string& invokeId, bool answered);
    // The answered request is done: the next one goes out, or the connection closes.
    void sendNextAfter(const std::shared_ptr<OnlineRequestEntry>& answered);
    // The connection closes once an action ended: the DTM always disconnects, the release of the
    // communication is prepared, or the device is not the one the data set belongs to.
    bool closesAfterAction() const;
    // The channel refused the next transaction: its action ends failed, and the connection closes
    // as after the action's last answer.
    void failRefusedTransaction(const std::string& invokeId);
    void endCompareBelowHart7(const OnlineRequestEntry& answered);
    void FailedOnlineRequest(const std::string& invokeId);
    static std::vector<std::string> GoneMessages(const std::vector<std::string>& current,
                                                 const std::vector<std::string>& previous,
                                                 const std::string& endWord);

    // --- evaluation of a transaction answer (ParameterManager_Evaluation.cpp) ---
    enum class RetryDecision { None, Retried, ExhaustedBesideOtherAction };
    bool EvaluateTransactionResponse(const std::shared_ptr<OnlineRequestEntry>& request, const std::string& response);
    void evaluateTransaction(const std::shared_ptr<OnlineRequestEntry>& request, const std::string& response,
                             const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client);
    void reportTexts(bool accepted, int16_t commandNumber,
                     const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client);
    bool actionFlagBefore(const OnlineRequestEntry& request);
    void setActionFlag(int32_t confirmationId, bool value);
    bool toleratedRefusal(const OnlineRequestEntry& request);
    bool toleratedFlagReset(const OnlineRequestEntry& request);
    // The clock's note only after a download that wrote: one refused or failed changed nothing.
    void reportToleratedRefusals(int32_t action, bool succeeded);
    // "The <action> left out command 19 (...), command 22 (...)." for the commands the write
    // rule left out of the action; empty when none.
    std::string leftOutWritesText(int32_t action, std::string_view actionName);
    // The clock as the data set holds it: its date and its time of day.
    std::optional<std::pair<double, double>> clockOfDataSet();
    // After an answer that put the device's clock into the data set.
    void noteClockAsRead(const OnlineRequestEntry& request);
    // Whether the user changed the date or time of the clock since the device's were read.
    bool clockChangedByUser();
    // A refused answer's texts as device status, each time one comes.
    void reportRejected(const std::string& command);
    // A command that failed for good: its last answer's texts to the client and the user, once,
    // naming the tries when it was repeated.
    void reportFailedCommand(const OnlineRequestEntry& request, const std::string& command, int32_t tries,
                             const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client);
    void reportDetailTexts(const std::string& command, long errorType,
                           const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client);
    RetryDecision decideRetry(const std::shared_ptr<OnlineRequestEntry>& request, bool accepted);
    // Whether the answer just evaluated failed the request's command: a refusal the device only
    // warns of is no failure.
    bool commandFailed(const OnlineRequestEntry& request, bool accepted);
    // Keeps, per action, whether any of its commands failed since the action's first one.
    void noteUnwrittenValues(const OnlineRequestEntry& request, bool accepted);
    void markUnwritten(const OnlineRequestEntry& request);
    void noteSequenceStep(int32_t confirmationId, bool opensSequence, bool failed);
    // Settles the values the request carried from the answer just evaluated: taken, refused by
    // the device, not implemented or unanswered.
    void settleWrite(const OnlineRequestEntry& request, bool accepted);
    // The account of the request's write; nothing when the request writes nothing.
    WriteAccount* accountOf(const OnlineRequestEntry& request);
    // Ends the running write of the action: what is still pending was never sent (after the
    // failed command given, 0 when none), and the account is kept as the ended one.
    const WriteAccount& endWrite(int32_t action, int16_t failedCommand);
    // "The download stopped at command 17: ... Written before it: ... Not written: ..." and the
    // like; empty for an account whose entered values were all written.
    static std::string writeEndText(const WriteAccount& account, std::string_view actionName);
    void completeAction(const OnlineRequestEntry& request);
    void completeUpload(bool success);
    void completeDownload(bool success);
    void failUploadEarly();
    // Tell the frame that the running upload or download ended, once for its invoke id: a call
    // the frame makes from inside the notice may end the same action again (an abort), and an
    // action whose invoke id was given back has nothing left to tell.
    void tellUploadFinished(bool success);
    void tellDownloadFinished(bool success);
    // A cancelled upload or download still ends with its finished notice, False, unless it runs
    // for an invoked function, whose own finished notice tells its end.
    void tellCancelledUploadFinished();
    // The frame takes the communication away: an upload or download whose queued requests were
    // flushed can never end by their answers, so it ends here, failed.
    void failActionsForRelease();
    void tellCancelledDownloadFinished();
    void failDownloadEarly();
    void stopDownload(const OnlineRequestEntry& request);
    // "the device did not answer", or its last text on the failed command.
    std::string failureWords();
    // An action ended at a failed request: its other queued requests go, and a silence is told
    // to the frame as no answer.
    void dropRequestsAfterSilence(const OnlineRequestEntry& request);
    void applyFailureRule(const OnlineRequestEntry& request, bool otherActionQueued,
                          const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client);
    void reportGoneTexts(const std::string& command,
                         const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client);

    // --- actions (ParameterManager_Actions.cpp) ---
    bool refusedAsReadOnly(const char* traceLine);
    bool sendActionCommands(std::string& actionInvokeId, const std::string& invokeId,
                            void (PandevDtm::CommandSequencer::*buildCommands)(const std::string&), int32_t action,
                            const char* buildName);
    bool endUnpackedDownload();
    bool endEmptyDownload();
    void tellNotCompared(const std::vector<std::string>& compared);
    void refreshIdentity();
    // Queues the download's list, built for the device's revision: the identity of the device the
    // download speaks to is read into the data set first, and the list is queued once it is
    // answered (queueAnsweredDownloadList). True when the download ended, its list unpacked.
    bool queueDownloadList();
    bool queueAnsweredDownloadList(const OnlineRequestEntry& answered);
    // Queues the download's writes, once the device's revision is known: an entered value no
    // command of that revision writes is held as no value first, and named.
    void buildDownloadList();
    // The values the download's read-backs bring (what its writes may move in the device), as the
    // data set held them when the list was built; told at the download's end when the device
    // answered another value.
    struct HeldBefore {
        std::string name;
        com::Variant value;
        bool held = false;
    };
    void noteDownloadReadBacks();
    std::string identityFailureText();
    bool isDownloadReadBack(const OnlineRequestEntry& request);
    // The values of the request's command the data set holds as entered, and their return after
    // the answer was evaluated.
    struct KeptEntry {
        std::string name;
        com::Variant value;
        fdt::Fdt_dataType type;
    };
    std::vector<KeptEntry> enteredValuesOf(const OnlineRequestEntry& request);
    void restoreEntered(const std::vector<KeptEntry>& kept);
    void endDownloadAtReadBack(int16_t command);
    std::string writeWarningsText(const OnlineRequestEntry& request, const std::vector<std::string>& warnings);
    void tellMovedValues();
    void tellNotReadBack(const WriteAccount& account);
    std::vector<HeldBefore> m_downloadReadBacks;
    // Why the running download's read-backs failed ("command 14: ..."), told at its end.
    std::string m_readBackFailures;
    // The write command the running download stopped at while its read-backs go out; 0 when none.
    int16_t m_downloadStoppedAt = 0;
    // The ends of requests that could not be packed (a value that does not fit its field).
    void endUnpackedAction(int32_t action, const std::string& failure);
    bool endUnpackedRequests(int32_t action);
    void endUnpackedCommand(const PandevCommand::CXML_HARTCommand& definition, const std::string& invokeId);
    void failUnpackedRequest(const OnlineRequestEntry& request, const std::string& failure);
    // The rule of writes over a data-access write when its first command is sent, after the reads
    // before it: why the write is refused (its commands still queued leave the queue), else empty.
    std::string refusedAccessWrite(const OnlineRequestEntry& request);
    // A value refused as it enters the data set, reported with its name and why.
    bool refusedEntry(const std::shared_ptr<fdt::DtmVariable>& variable);
    // Reports the judge's refusal; false when there is none.
    bool refused(const std::string& refusal);
    // Whether the data set's judge refuses the device part's tag or polling address (reported).
    bool refusesDevicePart(const fdt::DtmParameter& part);
    bool refusesAnyEntry(const std::string& variablesDocument);
    // Bounds the wait for the answer to the request just sent, in place of the bound of the
    // request sent before it.
    void watchAnswer(const std::string& invokeId, int64_t boundMs = kAnswerBoundMs, bool graced = false);
    // The answer to the watched request came: its bound goes.
    void answerArrived(const std::string& invokeId);
    void answerOverdue(const std::string& invokeId);
    // A disconnect's answer is bounded as well: every request queued meanwhile waits for it.
    void watchDisconnect(const std::string& invokeId, int64_t boundMs = kAnswerBoundMs, bool graced = false);
    void disconnectOverdue(const std::string& invokeId);
    void forgetEndedDisconnectWatches();
    // Aborts the communication, whose abort ends every request; a communication in no state to
    // abort (an answer already on its way to this object) leaves them, and while stillOpen says
    // so, the engine ends its actions itself.
    void abortConnection(const std::function<bool()>& stillOpen);
    bool startUpload(const std::string& invokeId);
    bool startDownload(const std::string& invokeId);
    // The id of the upload's or the download's end the frame was told, for the action's id member.
    std::string& toldOf(const std::string& actionInvokeId);
    bool refusedAction(std::string& actionInvokeId, const std::string& invokeId, long text,
                       void (plinth::PlinthDtmMessageHandler::*finished)(const std::string&, bool));
    void abortAction(const OnlineRequestEntry& request);
    void abortEngine();

    // --- single data access as the engine sees it (ParameterManager_SingleDataAccess.cpp) ---
    // The client waiting for the connect of the invoke id hears whether the DTM goes online.
    void tellSingleDataAccessClient(const std::string& invokeId, bool online);

    // --- device status as the engine keeps it (ParameterManager_DeviceStatus.cpp) ---
    // An appearing text is the commandNumber's own, or the device's for kDeviceStatusOwner.
    void UpdateStatusMessages(std::string& text, bool appeared, int16_t commandNumber);
    void NoteNotImplementedCommand(const std::vector<std::string>& responseTexts, int16_t commandNumber);

    std::string m_sCommunicationReference;
    std::string m_sUploadInvokeId;
    // The invoke ids whose end the frame was told; a new action of the kind forgets them.
    std::string m_sUploadTold;
    std::string m_sDownloadTold;
    std::string m_sDownloadInvokeId;
    std::string m_sCompareInvokeId;
    std::string m_sDeviceStatusInvokeId;
    bool m_bConnecting = false;
    bool m_bAborting = false;
    // A data access client's Abort runs: its clients find their requests ended when it returns.
    bool m_bClientAborting = false;
    bool m_bCancelOnline = false;
    bool m_bPreparedToReleaseCommunication = false;
    bool m_bReleaseAfterDisconnect = false;
    bool bNextReqtobeMadewithLT = false;
    bool bLastReqMadewithLT = false;
    std::string m_sFailedConnectInvokeId;
    // The connects parked behind the one on its way; its answer settles them.
    std::set<std::string> m_parkedConnects;
    int32_t m_lConnectErrorCode = 0;
    std::shared_ptr<fdt::CommunicationError> m_objLastError;
    int32_t m_iDeviceStatus = 0;
    std::string m_sDeviceStatusText;

    // --- data access: clients and their requests (ParameterManager_DataAccess.cpp), and the
    //     pending requests carried into HART commands (ParameterManager_SingleDataAccess.cpp) ---
public:
    using ClientCollection = com::Collection<std::weak_ptr<dataaccess::IZEBDataAccessCallback>>;
    using SingleDataAccessCollection = com::Collection<std::shared_ptr<SingleDataAccessEntry>>;

    // Cleared by each read request; set when the HART read-only mode cut commands off its list.
    bool bIsUnsuccessCommand = false;

    // Run by name from m_SDA_Queue 10 ms after a request was accepted, with the array (client
    // id, invoke id, document text): the request's commands are queued at once when connected,
    // else after a connect.
    void SDACommunication(std::vector<com::Variant>& vArguments);
    // Run by name: queues the HART commands of the pending request whose invoke id is element 1
    // of the array, or ends the request as failed.
    void GenericCommandExecution(std::vector<com::Variant>& attributes);

    // --- for the online engine and the other classes of the DTM library ---
    // The connected clients in connect order, keyed by client id; the pending requests in the
    // order they were accepted, keyed by the client's invoke id (both without regard to case).
    const std::shared_ptr<ClientCollection>& dataAccessClients() const { return m_colDataAccessClients; }
    const std::shared_ptr<SingleDataAccessCollection>& pendingDataAccessRequests() const { return m_colSDARequests; }
    // What GenericCommandExecution queues for a pending request: the reads before a write (no
    // answer reaches the client) and one element per command, each the array (command-frame
    // document, request variables document or the late-binding placeholder, transaction invoke
    // id, late binding). Asks the client for request values it must supply; the transaction
    // invoke ids are entered in the record.
    struct RequestCommands {
        std::vector<std::vector<com::Variant>> preWrite;
        std::vector<std::vector<com::Variant>> commands;
        // The failed answer for what only commands the device's revision lacks would carry; the
        // sequencer would drop them unanswered. None when every command may be sent.
        std::shared_ptr<ZEBPDParameterAccess::CXML_Access> unsupported;
    };
    RequestCommands CommandsForRequest(SingleDataAccessEntry& record);
    void tellNotWritten(SingleDataAccessEntry& record, dataaccess::IZEBDataAccessCallback& client);
    void noteAnsweredValues(SingleDataAccessEntry& record, const OnlineRequestEntry& request);
    void tellNotRead(SingleDataAccessEntry& record, dataaccess::IZEBDataAccessCallback& client);
    void tellFunctionNotRead(SingleDataAccessEntry& record, const OnlineRequestEntry& request,
                             dataaccess::IZEBDataAccessCallback& client);
    void takeHeldValues(ZEBPDParameterAccess::CXML_Access& access);
    std::string judgeWrittenValues(ZEBPDParameterAccess::CXML_Access& access);
    // Tells the client each write the rule left out for a value neither read nor entered.
    void tellLeftOutForValues(SingleDataAccessEntry& record, const GenericCommandManager::CommandList& leftOut,
                              const std::vector<std::string>& leftOutWhy);
    // The request values of one command of a function or a read, gathered before anything is
    // sent: the function document's and the client's answer to Get.
    struct PreparedValues {
        bool asked = false;
        int16_t command = 0;
        // The request variables document.
        std::string text;
        // The values the function and the client gave, which count as entered just now.
        std::vector<std::shared_ptr<fdt::DtmVariable>> given;
        // The names of the client's values among them.
        std::vector<std::string> entered;
        // Asked of the client and not given (its answer held none), or its answer unusable: the
        // command cannot be sent.
        std::vector<std::string> missing;
        bool unusable = false;
    };
    PreparedValues prepareRequestValues(int16_t commandNumber, const std::string& commandExtension,
                                        SingleDataAccessEntry& record);
    // The prepared request variables document, as the command is sent; the empty text (the
    // client told what it lacked) when the values cannot be sent.
    std::string tellPreparedValues(const PreparedValues& prepared, SingleDataAccessEntry& record);
    using PreparedRequests = std::map<std::pair<int16_t, std::string>, PreparedValues>;
    // The rule of writes over the write commands of a function, with the values the function and
    // its client gave: false when it refuses them (the client was told; nothing is sent); the
    // writes it leaves out leave the commands for leftOut.
    bool judgeFunctionWrites(SingleDataAccessEntry& record, ZEBPDFunctionAccess::CXML_Values& function,
                             GenericCommandManager::CommandList& commands, GenericCommandManager::CommandList& leftOut,
                             const PreparedRequests& prepared);
    // The request variables document of one command of the request: the placeholder for a
    // write, the function document's values and the client's answer to Get otherwise; the empty
    // text when the client cannot supply them.
    std::string ParameterListForRequest(int16_t commandNumber, const std::string& commandExtension,
                                        SingleDataAccessEntry& record);
    // One answered transaction of a pending request (success False: it failed): a Put with the
    // values or errors of its command, and the end of the request after its last answer.
    void SingleDataAccessResponse(const OnlineRequestEntry& request, bool result);
    // The client of the pending request that waits for the transaction; nothing when none does.
    std::shared_ptr<dataaccess::IZEBDataAccessCallback> CallbackForInvokeId(const std::string& invokeId);
    // The variable that the pending write waiting for the transaction carries under the name;
    // nothing when none does.
    std::shared_ptr<fdt::DtmVariable> pendingAccessVariable(const std::string& invokeId, const std::string& name);
    // Ends the pending request (invoke id without regard to case) with DTMStatus 0 and
    // OnAccessFinished False; nothing when none is pending.
    void FailSingleDataAccessRequest(std::string_view invokeId);
    void FinishAllPendingSingleDataAccessRequests();
    // Ends those of the requests still pending, each once: what an abort began with. A request
    // asked since (from inside one of these ends) is not among them.
    void finishAccessRequests(const std::vector<std::shared_ptr<SingleDataAccessEntry>>& pending);
    std::vector<std::shared_ptr<SingleDataAccessEntry>> pendingAccessRequests() const;
    // The pending request leaves without a word to its client: the DTM's record of accepted
    // requests ended it and tells the client itself.
    void DropSingleDataAccessRequest(std::string_view invokeId);
    // The end of a request to its client, through the DTM's record of accepted requests: told
    // once, and never for a request the client was refused.
    void tellAccessFinished(const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client,
                            const std::string& invokeId, bool success);
    // OnError to the client of every pending request; the requests stay.
    // Every client with a request waiting, except the one already told.
    void NotifySingleDataAccessClients(const std::string& text, long errorType,
                                       const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& told = nullptr);
    // After a read answered for one request: queued reads of the same command for other requests
    // that ask no more than it did are marked to be answered from the data set.
    void SetOtherSDAsWithSameItems(const OnlineRequestEntry& request);
    // A communication error of code 7 with resource text 1643 and the data set's TAG.
    std::shared_ptr<fdt::CommunicationError> DefaultErrorObject();

private:
    bool auditTrailOn() const;
    // The pending request that waits for the transaction; nothing when none does.
    std::shared_ptr<SingleDataAccessEntry> requestWaitingFor(std::string_view transactionInvokeId) const;
    // Records a request whose document loaded and queues its start.
    bool acceptRequest(const std::string& reference, const std::string& invokeId, const std::string& documentText,
                       const std::shared_ptr<SingleDataAccessEntry>& record);
    // The data-access pair (true) or the normal pair of retry values in force.
    void useDataAccessRetries(bool dataAccess);
    // The command-frame document of one command of a request.
    std::string requestFrame(int16_t commandNumber, const std::string& commandExtension, int32_t progress,
                             int32_t confirmationId);
    // The parameter-access document answering one transaction of the request.
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> answerDocument(SingleDataAccessEntry& record,
                                                                       const OnlineRequestEntry& request, bool success);
    void auditAnsweredFunctions(SingleDataAccessEntry& record, const OnlineRequestEntry& request);
    // Put of the rendered document, or OnError kind 2 with resource text 1902 when it cannot be
    // rendered.
    void putAnswer(const std::shared_ptr<ZEBPDParameterAccess::CXML_Access>& answer, SingleDataAccessEntry& record);
    // Answers each item of the data access requests still queued that the failed command cuts
    // off: which of its commands was not sent, after which failed.
    void answerCutOffItems(const OnlineRequestEntry& failed);
    // The answer to one pending read of the identity of the device found.
    std::shared_ptr<ZEBPDParameterAccess::CXML_Access> identityAnswer(SingleDataAccessEntry& record,
                                                                       const DeviceIdentity& longAddress);
    // The parameter of the access-information document of one definition of the data set.
    std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter> accessInformationOf(
        CommandArgs::CXML_Parameter& definition);
    // Renders the access-information document; the empty text, with resource text 1902 shown,
    // when it cannot.
    std::string renderAccessInformation(const std::shared_ptr<ZEBPDAccessInformation::CXML_Information>& information);
    void addDevFunction(ZEBPDAccessInformation::CXML_Information& information,
                        PandevCommand::CXML_HARTCommand& command) const;
    // The offline list's handlers: every change goes to the pages and to each client.
    void m_objParameterListManager_ParameterChanged(const ChangedVariablesText& sParameterList,
                                                    const std::shared_ptr<fdt::VariablesDocument>& objParameterList);
    void m_objParameterListManager_ParameterRemoved();

    std::shared_ptr<ClientCollection> m_colDataAccessClients;
    std::shared_ptr<SingleDataAccessCollection> m_colSDARequests;
    com::Connection m_offlineListRemoved;

    // --- online operations: the pages' cyclic read and observation (ParameterManager_Operations.cpp),
    //     compare, cancel and time-out (ParameterManager_Actions.cpp), the device status
    //     (ParameterManager_DeviceStatus.cpp), configuration writes and single commands
    //     (ParameterManager_ConfigData.cpp) ---
public:
    // Stops the cyclic read or the observation of the invoke id: its deferred step, its request
    // on the wire (whose late answer is then not evaluated) and its queued requests go; the other
    // requests keep their order. An empty invoke id stops nothing.
    void StopObservation(const std::string& invokeId);
    void StopCyclicExecution(const std::string& invokeId);
    // Starts the cyclic read of the primary value (connecting first when offline); its invoke id,
    // also when the connect could not start and nothing runs under it.
    std::string ReadCyclicPVValue();
    // Starts the observation of the process values; its invoke id, or an empty text when the
    // connect could not start.
    std::string StartObservation();
    // Reads the device into the online list for a compare. False while an upload, download or
    // compare runs; True otherwise, even when the connect could not start (the compare's invoke
    // id is then empty and lastError() tells why).
    bool UploadForCompare();
    // Writes the variables of the document to the device, the wireless configuration list when
    // asked for; connects first when offline. An empty document sends nothing.
    void LoadConfigData(const std::string& vars, bool WirelessCnfgData);
    // Sends the commands of the command-frame document with the variables document under the
    // invoke id (a new one when empty); connects first when offline.
    void SendGenericCommand(const std::string& genericCommand, const std::string& variables,
                            const std::string& InvokeId);
    // The deferred step of a wireless configuration write that had to connect first: queues the
    // wireless list of the variables document on the open connection.
    void BuildWriteWirelessCnfgCommands(const com::Variant& vAttribute);
    // The command numbers the device answered as not implemented, keyed by their decimal text;
    // the list itself, which only grows.
    const std::shared_ptr<com::Collection<int16_t>>& NotImplementedCommands() const {
        return m_colNotImplementedCommands;
    }

private:
    void stopInvokeId(const std::string& invokeId);
    // Whether the status list's entry stands for the status text, compared without case. The
    // entry's own text counts, not any text it contains: "Primary variable out of limits" is
    // not "Non-primary variable out of limits". An empty text counts as found.
    static bool isStatusEntryOf(std::string_view entry, std::string_view text, std::string_view endWord);
    // Whether the status list holds an entry of the text.
    bool statusListed(const std::string& text) const;
    // The framework's text of a command the device does not implement; empty when the framework
    // is not installed.
    std::string notImplementedText() const;
    // The device status document of the last status read; empty when it cannot be written.
    std::string deviceStatusDocument() const;
    // Copies the data set's variables into the online list, each with its type's default value.
    void prepareOnlineList();
    // Notes the variables the queued requests of the compare read.
    void noteCompareReads();
    // Whether the device holds every value of the compared ones (what a download would write now)
    // that the compare's list reads: each read by this compare, and equal to the data set's.
    bool deviceHoldsDataSet(const std::vector<std::string>& compared);
    // Why the compare that ended without an error cannot say anything of the device: it met a
    // device of another type, or read nothing at all. Empty when it read.
    std::string compareReadNothing();
    // What this compare read that no download for this device carries is the device's state: the
    // data set takes it as read (never over an entered value), and it is never compared. A value a
    // download carries is configuration even while the data set holds none of it.
    void takeDeviceState(const std::vector<std::string>& carried);
    // Whether the device answered the identity of the data set's device type to the compare.
    bool comparedOwnType();
    // Whether the compare compares the variable: no count or clock that runs on by itself.
    static bool isCompared(const std::string& name);
    // The end of a whole upload: the values its commands carry that it did not read are no value.
    void forgetUnreadValues();
    // The compare document: the error when one is held, else the result.
    std::string compareDocument(bool equal);
    // Ends the running action of the invoke id as failed and disconnects under that id.
    void timeOut(std::string invokeId);
    // Pumps while the running action's id is set; False when the time-out queue's wait passed
    // without an answer reaching this object.
    bool waitForActionEnd(const std::string& runningId);
    // An answer of the communication object arrived (the waits above measure silence from it).
    void noteAnswer();
    // The running upload or download gives back the data-set lock it took, once, however it ends
    // (cancelled included).
    void releaseActionLock();

    // The loop's time of the last answer of the communication object.
    int64_t m_lastAnswerMs = 0;
    // The request whose answer is awaited under the answer bound, and the loop's posted call
    // (0 when none) that ends it when the bound passes.
    std::string m_watchedInvokeId;
    uint64_t m_answerWatch = 0;
    // The disconnects on their way, each with the posted call that ends it when the bound passes.
    std::map<std::string, uint64_t> m_disconnectWatches;
    // The running upload or download holds a data-set lock.
    bool m_bActionHoldsLock = false;
    // The running download reads the device's identity before its list is built.
    bool m_bDownloadAwaitsRevision = false;
    // The connection on which the device's identity (command 0) was last read; empty when none.
    std::string m_identityReadOn;
    // The variables (case-folded names) that the requests of the running compare read.
    std::unordered_set<std::string> m_compareReads;
    // The words of the last refusal of a device of another type; cleared as an action starts.
    std::string m_sRefusedDevice;
    // Commands an upload, download or compare skipped as not implemented, by confirmation id.
    std::map<int32_t, std::vector<int16_t>> m_skippedCommands;
    // The accounts of the actions' last ended writes, by confirmation id.
    std::map<int32_t, WriteAccount> m_endedWrites;
    // The response code of an upload's refused 38; 0 when none.
    long m_resetRefusedCode = 0;
    // The actions (confirmation ids) running with a failed command: an action ends True only
    // when each of its commands succeeded, not only its last.
    std::unordered_set<int32_t> m_failedSequences;
    // The date and time of the device's clock as the data set got them from the device last (days
    // as a date holds them); none before the clock was read.
    std::optional<std::pair<double, double>> m_clockAsRead;
    // The first refusal of the running configuration write ("Command 17: In write protect mode"), told
    // again as its end so that the refusal, not a later command's report, is the last word.
    std::string m_sConfigWriteRefusal;
    // The variables (case-folded names) whose value in the data set a configuration write could not
    // bring into the device.
    std::unordered_set<std::string> m_unwrittenValues;
    // The note of the running configuration write whose closing flag reset the device refused.
    std::string m_sFlagResetRefusal;
    // What the device warned of while taking the configuration write's commands: told with its end.
    std::string m_sConfigWriteWarnings;
    std::map<int32_t, std::string> m_actionWarnings;
    // The first refusal of the running wireless write: its command and the device's text.
    std::optional<std::pair<std::string, std::string>> m_wirelessWriteRefusal;
    // The error an unpacked request's answer carries, while it is answered.
    std::shared_ptr<fdt::CommunicationError> m_objUnpackedError;
};

} // namespace PandevDtm
