#pragma once
// The ordered queue of the HART requests of the online work in hand, and the builders that queue
// the requests of each online action (upload, download, upload for compare, configuration and
// wireless configuration writes, observation, cyclic read) with their confirmation id, place in
// the action and progress. The online engine takes the next valid request from the head, puts a
// failed one back at the head for a retry and re-queues cyclic ones; the response handling
// flushes what is left of an action.
//
// Ownership: the parameter manager creates one on first use and drops it at its end. The
// sequencer owns its queue and its invoke-id generator; from Initialize until Release it holds
// the schema cache, both variable lists and the request packer, and the command definitions
// until it goes. None of them refers back to it.

#include "core/hart/GenericCommandManager.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/hart/WriteAccount.h"

#include "PandevCommand/Fdt_entryPoint.h"
#include "com/Collection.h"
#include "com/Error.h"
#include "com/Object.h"
#include "com/Variant.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fdt {
class VariableList;
class VariablesDocument;
} // namespace fdt

namespace plinth {
class Communication;
class InvokeIdGenerator;
class UserMessageService;
} // namespace plinth

namespace xml {
class SchemaCache;
}

namespace PandevDtm {

class CommandGenerator;
class Main;
class ParameterListManager;
class ParameterManager;

class CommandSequencer : public com::Object {
public:
    static constexpr const char* kProgId = "PandevDtm.CommandSequencer";

    using RequestCollection = com::Collection<std::shared_ptr<OnlineRequestEntry>>;

    // The confirmation ids of the actions built here.
    static constexpr int32_t kUpload = 1900;
    static constexpr int32_t kDownload = 1901;
    static constexpr int32_t kWriteConfiguration = 1905;
    static constexpr int32_t kUploadForCompare = 1906;
    static constexpr int32_t kObservation = 1909;
    static constexpr int32_t kCyclicRead = 1912;
    static constexpr int32_t kWriteWirelessConfiguration = 1950;

    CommandSequencer();
    ~CommandSequencer() override;

    // --- _CommandSequencer ---
    // Keeps the schema cache and takes the variable lists, the command definitions, the request
    // packer and the SIL mode from the parameter manager; the mode is not read again. The tag,
    // message service, communication and DTM object are accepted, not kept.
    void Initialize(const std::string& systemTag, std::shared_ptr<xml::SchemaCache> objSchemaCache,
                    const std::shared_ptr<plinth::UserMessageService>& objMessageHandler,
                    ParameterManager& objParameterManager,
                    const std::shared_ptr<plinth::Communication>& objCommunication,
                    const std::shared_ptr<Main>& objDtm);
    // Drops the schema cache, both lists and the packer; the queue and the definitions stay.
    void Release();
    // The write commands of the variables of the document, without read-backs and without 38;
    // confirmation id 1950. A document that does not load, or names no writable variable, queues
    // nothing. Any failure ends the build with what was queued so far.
    void BuildWriteWirelessCnfgCommands(const std::string& CommunicationReference, const com::Variant& vars);

    // --- for the other classes of the DTM library ---
    // Sets the entry point of the request at the tail; nothing with an empty queue.
    void MarkLastEntry(int32_t entryPoint);
    // The queue itself. FlushAllRequests and AddRequestAsFirst install a new one, so a caller
    // holding this one can still walk it afterwards.
    const std::shared_ptr<RequestCollection>& Requests() const { return m_requests; }
    // True when the command definitions hold the request's command.
    bool IsValidRequest(const std::shared_ptr<OnlineRequestEntry>& request) const;
    // True when the revision of the device the offline list describes lacks the command.
    bool RevisionLacks(int16_t commandNumber) const;
    // Takes requests from the head until one may be sent: a command the device's revision lacks,
    // a command without definition and a read-back its write does not owe are dropped (their
    // place in the action passes to no other request). Nothing when the queue runs empty.
    std::shared_ptr<OnlineRequestEntry> GetNextRequest(const std::string& communicationReference);
    // The dropped requests that would have ended their action with their answer, oldest first,
    // and for an action whose list queued nothing at all (every command left out) a request of
    // it that stands for its end; no answer will end those actions. The memory is cleared.
    std::vector<std::shared_ptr<OnlineRequestEntry>> TakeDroppedEnds() { return std::exchange(m_droppedEnds, {}); }
    // The commands left out of the action's requests when none of them went out (its whole
    // sequence dropped); empty when one did. Taken once, as the action's dropped end is.
    std::vector<int16_t> TakeUnsentCommands(int32_t confirmationId);
    void AddRequestAsFirst(const std::shared_ptr<OnlineRequestEntry>& request);
    void AddRequest(const std::shared_ptr<OnlineRequestEntry>& request);
    // Removes the requests of the action, and the end kept for it; the others keep their order.
    void FlushRequestFor(int16_t confirmationId);
    // A write that stopped at a failed command: its queued writes are removed, the read-backs its
    // account owes and its closing 38 stay, so that the data set learns what the writes the
    // device took moved. False (nothing removed) when no read-back is owed.
    bool KeepOwedReadBacks(int32_t confirmationId);
    void FlushAllRequests();
    // A new collection of the queued requests without definition, in queue order.
    std::shared_ptr<RequestCollection> GetInvalidRequests() const;
    // Removes the requests without definition; an action that loses its last request gets the
    // nearest remaining one of its own as last.
    void RemoveInvalidRequests();
    // Marks the request of the action nearest the tail as last; nothing without one.
    void SetNewLastEntryInOnlineEntriesFor(int16_t confirmationId);
    // Queues one request of the definition (nothing without one): its values are taken from the
    // variables given, else from the parameter list; with late binding a command with request
    // fields gets the placeholder document instead of a packed one. An empty invoke id means a
    // new one. A request whose document comes out empty is not queued.
    void BuildGenericCommand(const std::string& communicationReference,
                             const GenericCommandManager::Command& definition,
                             const std::shared_ptr<ParameterListManager>& parameterList,
                             const std::shared_ptr<fdt::VariableList>& variables, bool lateBinding,
                             const std::string& invokeId);

    // Why a request of the action was not queued although all its values were there (the command,
    // the variable and why), the first such one since the last call; empty when none. The
    // memory of the action is cleared.
    std::string TakePackFailure(int32_t confirmationId);
    // Of the refusals TakePackFailure gives, those of entered values that only commands the device
    // or its revision lacks would write, in the same words and order; the memory of the action
    // is cleared. Equal to the pack failure when no other value was refused.
    std::string TakeUnwritableRefusal(int32_t confirmationId);
    // The commands an action that writes left out and why ("command 19 (FINAL_ASSY_NUMBER was
    // neither read from the device nor entered)"), in list order; the memory of the action is
    // cleared.
    std::vector<std::string> TakeLeftOutWrites(int32_t confirmationId);
    // The rule of writes over one write of a data-access client: the values given were entered
    // just now, the others are the data set's. The commands to send, in order; the refused
    // values (a given one that no command of the list carries among them) are kept for
    // TakePackFailure, the commands left out for TakeLeftOutWrites, under the confirmation id.
    GenericCommandManager::CommandList WritableCommands(const GenericCommandManager::CommandList& commands,
                                                        const fdt::VariableList& given, int32_t confirmationId);
    // The account of the write of the action that the rule judged last: every value its commands
    // carry, queued, left out or refused. The engine settles it from the answers. Taking it ends
    // the sequencer's memory of it.
    WriteAccount& Account(int32_t confirmationId) { return m_accounts[confirmationId]; }
    WriteAccount TakeAccount(int32_t confirmationId);
    // Commands the device answered "not implemented" to (keys: the command number in decimal):
    // the fixed lists of upload, download and compare leave them out.
    void LeaveOut(std::shared_ptr<const com::Collection<int16_t>> commands) { m_leftOut = std::move(commands); }
    // Whether the device answered "not implemented" to the command.
    bool DeviceLacks(int16_t commandNumber) const {
        return m_leftOut && m_leftOut->Exists(std::to_string(commandNumber));
    }
    // Whether the next download sets the device's clock (command 89): only when the user changed
    // its date or time, as the clock read at upload is behind by the time since. Whether the last
    // download left 89 out for that.
    void SendClock(bool send) { m_sendClock = send; }
    bool LeftOutClock() const { return m_leftOutClock; }

    // The builders of the online actions; each queues behind what is already queued. Upload,
    // download and upload for compare take the fixed lists with the default definitions, else the
    // commands of the persistent variables; the first or last marking of a request left out
    // passes to the nearest request of the same list, never to another action's.
    void BuildUploadCommands(const std::string& communicationReference);
    // The commands an upload reads with, those the device or its revision lacks included: the
    // values they carry are the ones an upload speaks for.
    GenericCommandManager::CommandList UploadCommands() const;
    void BuildDownloadCommands(const std::string& communicationReference);
    // The variables a download would write now, taken from the list the download builds and by
    // the rule it writes by: the compare compares these and nothing else.
    std::vector<std::string> DownloadedNames();
    // The variables the download's commands for this device carry, whatever their values now: a
    // value among them is configuration even while the data set holds none, never device state.
    std::vector<std::string> DownloadCarriedNames();
    // The fixed (or derived) compare list, with the reads of whatever else the download writes,
    // so that the compare reads back every value it compares.
    void BuildUploadForCompareCommands(const std::string& communicationReference);
    // The write commands of the variables of the document (a text in the variant), the reads of
    // what they may move, then 38. A document that does not load queues nothing.
    void BuildWriteConfigurationCommands(const std::string& communicationReference, const com::Variant& vars);
    // Command 0 under a new invoke id, then 9, the cyclic 3 and 8, each an action of its own
    // under the given invoke id.
    void BuildObservationCommands(const std::string& communicationReference, const std::string& invokeId);
    // The cyclic command 2 under the given invoke id; it never completes an action.
    void BuildReadCyclicDiagnosisRequest(const std::string& communicationReference, const std::string& invokeId);

private:
    // What every request of one upload, download or compare list shares.
    struct ActionRequests {
        int32_t confirmationId = 0;
        bool generateErrorMessage = false;
        // Where the answers' values go.
        std::shared_ptr<ParameterListManager> parameterList;
        // Whether each request carries the data set's values of its command: a download.
        bool valuesOfDataSet = false;
    };
    // One request as a builder asks for it.
    struct RequestSpec {
        GenericCommandManager::CommandId command;
        PandevCommand::Fdt_entryPoint entryPoint = PandevCommand::fdt_entryPoint_Ndef;
        bool cyclic = false;
        int32_t progress = 0;
        bool generateErrorMessage = false;
        bool confirmation = true;
        int32_t confirmationId = 0;
        // A read that goes out only when the write's account owes it.
        bool readBack = false;
    };

    // A missing object raises 91, as a call on nothing would.
    template <class T>
    static T& required(const std::shared_ptr<T>& object) {
        if (!object)
            com::raise(com::err::ObjectNotSet, "CommandSequencer");
        return *object;
    }

    // What the one rule of writes says of one command, before anything of it is packed.
    struct WriteCheck {
        enum Verdict { Send, LeaveOut, Refuse } verdict = Send;
        // Left out: why. Refused: "NAME: why" of each value.
        std::string leftOutBecause;
        std::vector<std::string> refusals;
        // Values the user entered into a command left out for the device or its revision.
        std::vector<std::string> enteredLeftOut;
        std::vector<std::string> carried;
        // Every value of the command and whether the user entered it.
        std::vector<std::pair<std::string, bool>> values;
    };
    // The values of given were entered by the user just now; the others are the data set's and
    // their origins say where they came from.
    WriteCheck checkWrite(const GenericCommandManager::CommandId& command, const fdt::VariableList* given);
    // Applies the rule to the commands of one write, in order: the commands left out are noted
    // for the action's end, the refused values for its refusal; the commands to send are given.
    GenericCommandManager::CommandList commandsToWrite(const GenericCommandManager::CommandList& commands,
                                                       int32_t confirmationId,
                                                       const std::function<const fdt::VariableList*(
                                                           const GenericCommandManager::CommandId&)>& givenOf);
    void noteRefusal(int32_t confirmationId, const std::string& refusal);
    // The frame of the request's command; nothing when the definitions lack it.
    GenericCommandManager::Command frameOf(const RequestSpec& spec);
    // Queues the request when its command has a definition.
    void queue(const std::string& communicationReference, const RequestSpec& spec,
               const std::shared_ptr<ParameterListManager>& parameterList,
               const std::shared_ptr<fdt::VariableList>& variables, const std::string& invokeId = {});
    // The fixed list without the commands the device does not implement.
    GenericCommandManager::CommandList withoutLeftOut(const GenericCommandManager::CommandList& fixed) const;
    // The download's list without 89 unless the clock is to be set.
    GenericCommandManager::CommandList withoutClock(GenericCommandManager::CommandList commands);
    // The commands that read (write) the persistent variables that are not the DTM's own.
    GenericCommandManager::CommandList persistentVariableCommands(bool write) const;
    // Upload, download and upload for compare: entry points by position, progress by step.
    void queueActionList(const std::string& communicationReference, const GenericCommandManager::CommandList& commands,
                         int32_t step, const ActionRequests& action);
    // The fixed list, with the commands that read (write) the persistent variables where the
    // device type has definitions of its own: they add commands, never keep the universal values
    // (the long tag of 20) from being read or written.
    // commonOnly: none beyond the common-practice commands (the SIL mode's compare).
    GenericCommandManager::CommandList dataSetCommands(const GenericCommandManager::CommandList& fixed, bool write,
                                                       bool commonOnly = false) const;
    // The download's list: dataSetCommands, the clock unless it is to be set taken out, the
    // movers first.
    GenericCommandManager::CommandList downloadCommands();
    // Upload and download: dataSetCommands, the device's left-out commands (download: the clock
    // unless it is to be set) taken out.
    void queueDataSetList(const std::string& communicationReference, const GenericCommandManager::CommandList& fixed,
                          const ActionRequests& action);
    // A write's commands that move other values in the device (44, 35) are followed, before the
    // closing 38, by the reads of what they may have moved, so that the data set holds what the
    // device holds when the write ends; each goes out only when the write's account owes it.
    void withReadBacks(GenericCommandManager::CommandList& written) const;
    // The first and last of the requests queued after the first queuedBefore are marked first
    // and last; a single one only.
    void markOwnEnds(long queuedBefore);
    // The configuration and wireless writes: the document's write commands, then the fix-up.
    void queueWriteList(const std::string& communicationReference, const fdt::VariablesDocument& document,
                        int32_t confirmationId, bool withReadBacks);
    // The variables document in the variant's text; nothing when it does not load.
    std::shared_ptr<fdt::VariablesDocument> loadVariables(const com::Variant& vars) const;
    // The head of the queue becomes first and the tail last; a single request becomes only.
    void fixUpEnds();
    // Whether the account of the request's write owes its read.
    bool owedReadBack(const OnlineRequestEntry& request) const;

    std::shared_ptr<RequestCollection> m_requests = std::make_shared<RequestCollection>();
    std::shared_ptr<plinth::InvokeIdGenerator> m_invokeIdGenerator;
    std::shared_ptr<xml::SchemaCache> m_schemaCache;
    std::shared_ptr<ParameterListManager> m_parameterList;
    std::shared_ptr<ParameterListManager> m_onlineParameterList;
    std::shared_ptr<GenericCommandManager> m_commandManager;
    std::shared_ptr<CommandGenerator> m_commandGenerator;
    bool m_bSILMode = false;
    // Why writes of an action were refused, by confirmation id: every value named once.
    std::map<int32_t, std::string> m_packFailures;
    // Of those, the entered values only commands the device cannot take would write.
    std::map<int32_t, std::string> m_unwritableFailures;
    std::map<int32_t, std::vector<std::string>> m_leftOutWrites;
    std::map<int32_t, WriteAccount> m_accounts;
    std::vector<std::shared_ptr<OnlineRequestEntry>> m_droppedEnds;
    // Per action whose sequence has sent nothing yet: the commands left out of it so far.
    std::map<int32_t, std::vector<int16_t>> m_unsentCommands;
    std::shared_ptr<const com::Collection<int16_t>> m_leftOut;
    bool m_sendClock = true;
    bool m_leftOutClock = false;
};

} // namespace PandevDtm
