// The steps an online action leaves to run once its connect is answered, the single commands of
// a command-frame document, the members run by name, and the online operations of the pages:
// the cyclic read of the primary value, the observation of the process values, stopping either,
// and reloading the command definitions.
#include "core/parameters/ParameterManager.h"

#include "core/dtm/Trace.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/MethodEntry.h"
#include "core/hart/OnlineRequestEntry.h"

#include "PandevCommand/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariablesDocument.h"

namespace PandevDtm {

namespace {

// The type is tested first because a deferred BuildGenericCommand step carries an array instead of
// a string. Such a step never matches here, even if the id stands inside its array.
bool isInvokeId(const com::Variant& value, const std::string& invokeId) {
    return value.type() == com::VarType::String && com::equalsNoCase(value.toString(), invokeId);
}

} // namespace

void ParameterManager::BuildWriteConfigurationCommands(const com::Variant& vAttribute) {
    CommandSequencer()->BuildWriteConfigurationCommands(m_sCommunicationReference, vAttribute);
    endUnpackedRequests(CommandSequencer::kWriteConfiguration);
}

// The argument is the invoke id that ReadCyclicPVValue already returned to its caller, so a read
// that had to wait for the connect runs under the same id as one queued at once.
void ParameterManager::BuildReadCyclicDiagnosisCommand(const com::Variant& vAttribute) {
    CommandSequencer()->BuildReadCyclicDiagnosisRequest(m_sCommunicationReference, com::CStr(vAttribute));
}

// The argument goes unused here and in the two upload steps below; the parameter is there so that
// the members fit the Step type of dispatchTable().
void ParameterManager::BuildDownloadCommands(const com::Variant&) { queueDownloadList(); }

void ParameterManager::BuildUploadCommands(const com::Variant&) {
    CommandSequencer()->BuildUploadCommands(m_sCommunicationReference);
}

void ParameterManager::BuildUploadForCompareCommands(const com::Variant&) {
    CommandSequencer()->BuildUploadForCompareCommands(m_sCommunicationReference);
    noteCompareReads();
}

void ParameterManager::BuildObservationCommands(const com::Variant& vAttribute) {
    CommandSequencer()->BuildObservationCommands(m_sCommunicationReference, com::CStr(vAttribute));
}

// Expects four values in this order: the command frame document, the variables document or the
// late-binding marker, the invoke id, and the late-binding flag. queueIdentityStep() packs such an
// array with an empty variables document and the flag false.
void ParameterManager::BuildGenericCommand(std::vector<com::Variant>& sAttribute) {
    TraceAlways("Parametermanager --> BuildGenericCommand started");
    // The table entry has only checked that one argument came; the four inside its array are
    // counted here, before indexes 0 to 3 are read.
    com::DispatchTable::checkArgs(sAttribute, 4, 4);
    std::shared_ptr<fdt::VariableList> variables;
    const std::string variablesText = com::CStr(sAttribute[1]);
    // With the marker in place of a document, the list stays null and is handed to the sequencer
    // that way.
    if (variablesText != OnlineRequestEntry::kLateBinding) {
        std::shared_ptr<fdt::VariablesDocument> document;
        // An unreadable variables document ends the step with nothing queued. When no other
        // request waits, runDeferredSteps() then finds no next request and disconnects.
        if (!fdt::VariablesConverter().Read(variablesText, document, m_objSchemaCache)) {
            TraceAlways("Parametermanager --> BuildGenericCommand ended");
            return;
        }
        variables = std::make_shared<fdt::VariableList>();
        for (const auto& variable : *document->DtmVariables())
            variables->DtmVariables()->Add(variable);
    }
    const std::string invokeId = com::CStr(sAttribute[2]);
    Trace("BuildGenericCommand with ComRef: " + m_sCommunicationReference, ServiceType::comSupport);
    std::shared_ptr<PandevCommand::CXML_FDT> commands;
    // A frame that does not load queues no command and reports nothing to the caller.
    if (PandevCommand::CXMLLoad().LoadXML(com::CStr(sAttribute[0]), commands, m_objSchemaCache) && commands) {
        const bool lateBinding = com::CBool(sAttribute[3]);
        const auto offline = ParameterListManager();
        // Each command of the frame is queued under the same invoke id and shares the one variable
        // list.
        for (const auto& command : *commands->HARTCommand()) {
            CommandSequencer()->BuildGenericCommand(m_sCommunicationReference, command, offline, variables, lateBinding,
                                                    invokeId);
            // A late-bound request is packed when it is sent.
            if (command && !lateBinding)
                endUnpackedCommand(*command, invokeId);
        }
    }
    TraceAlways("Parametermanager --> BuildGenericCommand ended");
}

// Exactly the members the deferred steps and the two call queues name.
const com::DispatchTable& ParameterManager::dispatchTable() const {
    using Args = std::vector<com::Variant>;
    using Step = void (ParameterManager::*)(const com::Variant&);
    // Built once, on the first call, and shared by all instances; that is why the handlers take
    // the object as self instead of capturing this.
    static const auto table = [] {
        com::DispatchTableFor<ParameterManager> t;
        // The table is captured by reference because this helper runs only while the table is
        // being built. The member pointer is captured by value in the handler, which outlives the
        // helper.
        const auto step = [&t](const char* name, Step member) {
            t.method(name, [member](ParameterManager& self, Args& args) {
                com::DispatchTable::checkArgs(args, 1, 1);
                (self.*member)(args[0]);
                return com::Variant();
            });
        };
        // The names are a contract with strings elsewhere: addMethodEntry() calls,
        // queueIdentityStep(), confirmationOfStep() and actionsOfStep() spell them out. Renaming a
        // member means changing those strings too, which the compiler will not point out.
        step("BuildWriteConfigurationCommands", &ParameterManager::BuildWriteConfigurationCommands);
        step("BuildReadCyclicDiagnosisCommand", &ParameterManager::BuildReadCyclicDiagnosisCommand);
        step("BuildDownloadCommands", &ParameterManager::BuildDownloadCommands);
        step("BuildUploadCommands", &ParameterManager::BuildUploadCommands);
        step("BuildUploadForCompareCommands", &ParameterManager::BuildUploadForCompareCommands);
        step("BuildObservationCommands", &ParameterManager::BuildObservationCommands);
        step("BuildWriteWirelessCnfgCommands", &ParameterManager::BuildWriteWirelessCnfgCommands);
        // The call carries a single argument that is itself an array, so the count checked here is
        // 1 and the member counts the contents.
        t.method("BuildGenericCommand", [](ParameterManager& self, Args& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            self.BuildGenericCommand(args[0].array());
            return com::Variant();
        });
        t.method("TimeOUT", [](ParameterManager& self, Args& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            self.TimeOUT(args[0]);
            return com::Variant();
        });
        t.method("SDACommunication", [](ParameterManager& self, Args& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            self.SDACommunication(args[0].array());
            return com::Variant();
        });
        t.method("GenericCommandExecution", [](ParameterManager& self, Args& args) {
            com::DispatchTable::checkArgs(args, 1, 1);
            self.GenericCommandExecution(args[0].array());
            return com::Variant();
        });
        return t;
    }();
    return table;
}

// --- the pages' cyclic read and observation ---

std::string ParameterManager::ReadCyclicPVValue() {
    // The id is drawn before the path is chosen, so the caller gets the same kind of handle
    // whether the read is queued now or deferred.
    const std::string invokeId = newInvokeId();
    if (!m_sCommunicationReference.empty()) {
        CommandSequencer()->BuildReadCyclicDiagnosisRequest(m_sCommunicationReference, invokeId);
        startQueuedAction();
    } else if (ConnectWithConfirm(newInvokeId(), callbackSelf(), 0, false)) {
        // The connect runs under an id of its own; the read's id is the argument of the deferred
        // step, which is where stopInvokeId() looks for it. runDeferredSteps() builds the read
        // once the connect is answered.
        addMethodEntry(invokeId, "BuildReadCyclicDiagnosisCommand", com::Variant(invokeId));
    }
    // The id even when the connect could not start: nothing runs under it then.
    return invokeId;
}

// Works like ReadCyclicPVValue(), but the connect carries the observation's confirmation id
// instead of 0, and a connect that cannot start gives an empty id, which StopObservation()
// ignores.
std::string ParameterManager::StartObservation() {
    const std::string invokeId = newInvokeId();
    if (!m_sCommunicationReference.empty()) {
        CommandSequencer()->BuildObservationCommands(m_sCommunicationReference, invokeId);
        startQueuedAction();
    } else if (ConnectWithConfirm(newInvokeId(), callbackSelf(), CommandSequencer::kObservation, false)) {
        addMethodEntry(invokeId, "BuildObservationCommands", com::Variant(invokeId));
    } else {
        return {};
    }
    return invokeId;
}

void ParameterManager::StopObservation(const std::string& invokeId) { stopInvokeId(invokeId); }

void ParameterManager::StopCyclicExecution(const std::string& invokeId) { stopInvokeId(invokeId); }

// An id can sit in three places: a step waiting for the connect, a request registered as online,
// or requests still queued in the sequencer. Each is searched under its own guard, so a failure in
// one does not keep the others from being cleaned.
void ParameterManager::stopInvokeId(const std::string& invokeId) {
    // An empty id would match the deferred steps of uploads and compares, whose argument is empty.
    if (invokeId.empty())
        return;
    com::resumeNext([&] {
        // Positions count from 1, so the last one is Count() itself. The loop ends at the first
        // match, and removing an entry therefore cannot make it skip the one that follows.
        for (long position = 1; position <= m_colMethodEntries->Count(); ++position) {
            if (isInvokeId(m_colMethodEntries->Item(position)->Arguments(), invokeId)) {
                m_colMethodEntries->Remove(position);
                break;
            }
        }
    });
    // If the answer to a removed request still arrives, transactionAnswered() finds no entry for
    // it and normally just moves the queue on.
    com::resumeNext([&] {
        for (long position = 1; position <= m_colOnlineRequests->Count(); ++position) {
            if (com::equalsNoCase(m_colOnlineRequests->Item(position)->invokeId(), invokeId)) {
                m_colOnlineRequests->Remove(position);
                break;
            }
        }
    });
    com::resumeNext([&] {
        auto& sequencer = *CommandSequencer();
        // The sequencer installs a new queue when flushed, so the old one can still be walked.
        const auto queued = sequencer.Requests();
        sequencer.FlushAllRequests();
        // Every queued request of the id is dropped, not only the first, and the others go back in
        // their old sequence: from A, B, A, C, stopping A leaves B, C.
        for (const auto& request : *queued)
            if (!com::equalsNoCase(request->invokeId(), invokeId))
                sequencer.AddRequest(request);
    });
}

// The reload comes first because the stored values are reshaped to the definitions it brings in.
// The two guards are separate, so the reshaping is still tried when the reload fails.
void ParameterManager::ResetCommandDefinitions() {
    com::resumeNext([&] { GenericCommandManager()->ReloadCommandDefinitions(); });
    // Values stored under the definitions before go out only as the ones loaded now describe them.
    com::resumeNext([&] { reshapeStoredValues(); });
}

} // namespace PandevDtm
