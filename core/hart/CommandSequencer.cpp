// Start-up, the queue and its operations, and the building of one request.
#include "core/hart/CommandSequencer.h"

#include "core/device/ParameterListManager.h"
#include "core/dtm/MemoryCount.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/HARTVersion.h"
#include "core/hart/detail/TraceStep.h"
#include "core/parameters/ParameterManager.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "com/Conversions.h"
#include "com/Error.h"
#include "fdt/VariableList.h"
#include "plinth/InvokeIdGenerator.h"

#include <algorithm>

namespace PandevDtm {

namespace {

constexpr std::string_view kCommandSequencerClassName = "CommandSequencer";
// KeepOwedReadBacks leaves this command in the queue when it strips an action down to its
// read-backs.
constexpr int16_t kClosingCommand = 38;

// The first variable of the list with exactly that name (case counts).
std::shared_ptr<fdt::DtmVariable> variableNamed(const fdt::VariableList& variables, const std::string& name) {
    // Null entries are passed over, and the first match wins when a name occurs twice.
    for (const auto& variable : *variables.DtmVariables()) {
        if (variable && variable->name() == name)
            return variable;
    }
    return nullptr;
}

// A command without request fields has no values to wait for, so BuildGenericCommand writes its
// document at once even under late binding.
bool hasRequestFields(PandevCommand::CXML_HARTCommand& definition) {
    const auto request = definition.Request();
    return request && request->ParameterName()->Count() > 0;
}

} // namespace

CommandSequencer::CommandSequencer() : m_invokeIdGenerator(std::make_shared<plinth::InvokeIdGenerator>()) {
    detail::traceStep(kCommandSequencerClassName, "Class_Initialize", " started");
    MemoryCountInitialized(kCommandSequencerClassName);
    detail::traceStep(kCommandSequencerClassName, "Class_Initialize", " ended");
}

CommandSequencer::~CommandSequencer() {
    detail::traceStep(kCommandSequencerClassName, "Class_Terminate", " started");
    m_requests.reset();
    m_invokeIdGenerator.reset();
    m_commandManager.reset();
    MemoryCountTerminated(kCommandSequencerClassName);
    detail::traceStep(kCommandSequencerClassName, "Class_Terminate", " ended");
}

// Has to run before requests are built or taken from the queue: the definition lookup, the
// revision check and the generator all come from the parameter manager here. The unnamed arguments
// are not used.
void CommandSequencer::Initialize(const std::string&, std::shared_ptr<xml::SchemaCache> objSchemaCache,
                                  const std::shared_ptr<plinth::UserMessageService>&,
                                  ParameterManager& objParameterManager, const std::shared_ptr<plinth::Communication>&,
                                  const std::shared_ptr<Main>&) {
    m_schemaCache = std::move(objSchemaCache);
    m_parameterList = objParameterManager.ParameterListManager();
    m_onlineParameterList = objParameterManager.OnlineParameterListManager();
    m_commandManager = objParameterManager.GenericCommandManager();
    m_commandGenerator = objParameterManager.CommandGenerator();
    m_bSILMode = objParameterManager.IsSILMode();
}

// Lets go of the lists and the generator, which BuildGenericCommand and RevisionLacks need, so
// neither can work until Initialize has run again. The command manager and the queue stay as they
// are.
void CommandSequencer::Release() {
    m_schemaCache.reset();
    m_parameterList.reset();
    m_onlineParameterList.reset();
    m_commandGenerator.reset();
}

// --- The queue ---

void CommandSequencer::MarkLastEntry(int32_t entryPoint) {
    if (m_requests->Count() == 0)
        return;
    // Positions in the queue count from 1, so the count is also the position of the last entry.
    if (const auto& tail = m_requests->Item(m_requests->Count()))
        tail->entryPoint(entryPoint);
}

// Valid means only that the command has a definition under its number and extension; a null entry
// is invalid. Whether the device's revision knows the command is left to RevisionLacks.
bool CommandSequencer::IsValidRequest(const std::shared_ptr<OnlineRequestEntry>& request) const {
    if (!request)
        return false;
    return required(m_commandManager).GetCommand(request->commandNumber(), request->commandExtension()) != nullptr;
}

// Kept apart from IsValidRequest, so GetInvalidRequests and RemoveInvalidRequests do not count
// such a request as invalid; it stays queued until GetNextRequest reaches it.
bool CommandSequencer::RevisionLacks(int16_t commandNumber) const {
    // Dropped at the head of the queue.
    return required(required(m_parameterList).GetInstanceofHARTVersion()).Lacks(commandNumber);
}

// Takes entries off the head until one can be sent, and returns null once the queue is used up. An
// entry left out that was to end its action is kept in m_droppedEnds, so the end is not lost with
// the request. A null entry is dropped without a trace.
std::shared_ptr<OnlineRequestEntry> CommandSequencer::GetNextRequest(const std::string&) {
    while (m_requests->Count() > 0) {
        // Held by its own pointer, since the entry leaves the queue on the next line and is still
        // needed.
        auto request = m_requests->Item(1);
        m_requests->Remove(1);
        const bool opensAction = request && (request->entryPoint() == PandevCommand::fdt_first ||
                                             request->entryPoint() == PandevCommand::fdt_only);
        // Decided only now, at the head, because what is owed depends on the action's account at
        // this moment. Such an entry is not listed in m_unsentCommands: it was not needed, which
        // is different from a command that could not be sent.
        if (request && request->readBack() && !owedReadBack(*request)) {
            TraceAlways("CommandSequencer --> read-back of command " + std::to_string(request->commandNumber()) +
                        " left out: nothing the write moved is owed it");
            if (request->entryPoint() == PandevCommand::fdt_last || request->entryPoint() == PandevCommand::fdt_only)
                m_droppedEnds.push_back(std::move(request));
            continue;
        }
        if (IsValidRequest(request) && !RevisionLacks(request->commandNumber())) {
            // One request that can be sent clears the record, so a list remains only while
            // everything checked since the action's opening was left out. With three commands of
            // which the first two are dropped, the list grows to two and is erased when the third
            // is returned.
            m_unsentCommands.erase(request->confirmationId());
            return request;
        }
        if (request) {
            TraceAlways("CommandSequencer --> request of command " + std::to_string(request->commandNumber()) +
                        " left out: " +
                        (IsValidRequest(request) ? "the device's HART revision lacks it" : "it has no definition"));
            // An opening request starts a fresh list, replacing one left under the same
            // confirmation id. A later request only adds to a list that exists: once a request of
            // the action has been returned, further drops are traced but not recorded.
            if (opensAction)
                m_unsentCommands[request->confirmationId()] = {request->commandNumber()};
            else if (const auto unsent = m_unsentCommands.find(request->confirmationId()); unsent != m_unsentCommands.end())
                unsent->second.push_back(request->commandNumber());
        }
        // An entry marked as the only one both opens and ends its action, so when dropped it is
        // recorded above and kept as an end here.
        const bool endsAction = request && (request->entryPoint() == PandevCommand::fdt_last ||
                                            request->entryPoint() == PandevCommand::fdt_only);
        if (endsAction)
            m_droppedEnds.push_back(std::move(request));
    }
    return nullptr;
}

// Hands the list over once: the record is erased with the call, and a second call for the same id
// returns an empty list.
std::vector<int16_t> CommandSequencer::TakeUnsentCommands(int32_t confirmationId) {
    const auto unsent = m_unsentCommands.find(confirmationId);
    if (unsent == m_unsentCommands.end())
        return {};
    auto commands = std::move(unsent->second);
    m_unsentCommands.erase(unsent);
    return commands;
}

// The queue is rebuilt with the new entry ahead of the old ones: B, C becomes A, B, C. m_requests
// then points to a new collection, so a pointer kept to the former one no longer shows the queue.
void CommandSequencer::AddRequestAsFirst(const std::shared_ptr<OnlineRequestEntry>& request) {
    auto requests = std::make_shared<RequestCollection>();
    requests->Add(request);
    for (const auto& queued : *m_requests)
        requests->Add(queued);
    m_requests = std::move(requests);
}

void CommandSequencer::AddRequest(const std::shared_ptr<OnlineRequestEntry>& request) { m_requests->Add(request); }

void CommandSequencer::FlushRequestFor(int16_t confirmationId) {
    const std::string id = std::to_string(confirmationId);
    detail::traceStep(kCommandSequencerClassName, "FlushRequestFor", " started", id);
    com::resumeNext([&] {
        // Runs from the tail to the head, so a removal shifts only positions already visited.
        for (long position = m_requests->Count(); position >= 1; --position) {
            if (required(m_requests->Item(position)).confirmationId() == confirmationId)
                m_requests->Remove(position);
        }
    });
    // An action ended by its caller owes no second end.
    std::erase_if(m_droppedEnds, [confirmationId](const std::shared_ptr<OnlineRequestEntry>& end) {
        return end->confirmationId() == confirmationId;
    });
    // Without this, TakeUnsentCommands would still report commands for an action that has been
    // flushed.
    m_unsentCommands.erase(confirmationId);
    detail::traceStep(kCommandSequencerClassName, "FlushRequestFor", " ended", id);
}

// An action without an account owes nothing, so its read-backs are left out when they reach the
// head of the queue.
bool CommandSequencer::owedReadBack(const OnlineRequestEntry& request) const {
    const auto account = m_accounts.find(request.confirmationId());
    return account != m_accounts.end() && account->second.owesRead(request.commandNumber());
}

// Strips an action to the read-backs still owed, plus command 38 if queued. From a write, an owed
// read-back, one not owed and 38, the second and the last remain. Entries of other actions are not
// touched. False means that nothing is owed and the queue is unchanged.
bool CommandSequencer::KeepOwedReadBacks(int32_t confirmationId) {
    const auto ofAction = [&](const std::shared_ptr<OnlineRequestEntry>& request) {
        return request && request->confirmationId() == confirmationId;
    };
    const auto owed = [&](const std::shared_ptr<OnlineRequestEntry>& request) {
        return ofAction(request) && request->readBack() && owedReadBack(*request);
    };
    // The whole queue is searched before anything is removed, so the false result never leaves an
    // action half stripped.
    bool anyOwed = false;
    for (const auto& request : *m_requests)
        anyOwed = anyOwed || owed(request);
    if (!anyOwed)
        return false;
    for (long position = m_requests->Count(); position >= 1; --position) {
        // A reference into the queue, so it must not be read after the Remove below.
        const auto& request = m_requests->Item(position);
        if (ofAction(request) && !owed(request) && request->commandNumber() != kClosingCommand)
            m_requests->Remove(position);
    }
    return true;
}

// Drops the queue together with the ends and unsent commands recorded from it. The accounts and
// the noted pack failures are left alone; a pack failure stays until it is taken.
void CommandSequencer::FlushAllRequests() {
    m_requests = std::make_shared<RequestCollection>();
    m_droppedEnds.clear();
    m_unsentCommands.clear();
}

// Only lists the entries and leaves the queue as it is. Null entries are in the list too, since
// IsValidRequest refuses them.
std::shared_ptr<CommandSequencer::RequestCollection> CommandSequencer::GetInvalidRequests() const {
    auto invalid = std::make_shared<RequestCollection>();
    for (const auto& request : *m_requests) {
        if (!IsValidRequest(request))
            invalid->Add(request);
    }
    return invalid;
}

void CommandSequencer::RemoveInvalidRequests() {
    long position = 1;
    while (position <= m_requests->Count()) {
        // A copy of the pointer, because the entry is still asked for its entry point and id after
        // its removal.
        const auto request = m_requests->Item(position);
        if (IsValidRequest(request)) {
            ++position;
            continue;
        }
        // The position stays where it is, since the next entry moves into it: with A, X, B and X
        // invalid, B is at position 2 after the removal and is checked next. Advancing here would
        // skip it.
        m_requests->Remove(position);
        // The action would otherwise lose its end mark, so the mark passes to the entry of the
        // same action nearest the tail. An entry marked as the only one has no other to pass it
        // to.
        if (request && request->entryPoint() == PandevCommand::fdt_last)
            SetNewLastEntryInOnlineEntriesFor(com::CInt(com::Variant(request->confirmationId())));
    }
}

void CommandSequencer::SetNewLastEntryInOnlineEntriesFor(int16_t confirmationId) {
    com::resumeNext([&] {
        // Searched from the tail so that the entry sent last gets the mark; the search stops at
        // the first match, and without one nothing changes.
        for (long position = m_requests->Count(); position >= 1; --position) {
            auto& request = required(m_requests->Item(position));
            if (request.confirmationId() == confirmationId) {
                request.entryPoint(PandevCommand::fdt_last);
                return;
            }
        }
    });
}

// --- One request ---

void CommandSequencer::BuildGenericCommand(const std::string& communicationReference,
                                           const GenericCommandManager::Command& definition,
                                           const std::shared_ptr<ParameterListManager>& parameterList,
                                           const std::shared_ptr<fdt::VariableList>& variables, bool lateBinding,
                                           const std::string& invokeId) {
    detail::traceStep(kCommandSequencerClassName, "BuildGenericCommand", " started");
    if (!definition) {
        detail::traceStep(kCommandSequencerClassName, "BuildGenericCommand", " ended");
        return;
    }
    auto request = std::make_shared<OnlineRequestEntry>();
    fdt::DtmVariableList values;
    const auto fields = definition->Request();
    // Under late binding no values are collected here, so the entry does not carry values that may
    // be outdated by the time it is sent.
    if (!lateBinding && fields) {
        for (const auto& field : *fields->ParameterName()) {
            const std::string& name = required(field).name();
            // Constants are the packer's; a name met twice is collected once.
            if (IsConstantName(name) || values.Exists(name))
                continue;
            // A value handed in by the caller goes before the one in the parameter list, which is
            // asked only for names the caller did not supply.
            auto variable = variables ? variableNamed(*variables, name) : nullptr;
            if (!variable)
                variable = required(parameterList).GetVariableByName(name);
            // A variable found in neither place is just left out here; the packing then fails, the
            // document stays empty and no request is queued. LastPackFailure is empty in that
            // case, so no refusal is noted either.
            if (variable)
                values.Add(std::move(variable), name);
        }
    }
    request->invokeId(invokeId.empty() ? m_invokeIdGenerator->NewInvokeId() : invokeId);
    // The attributes are copied into the entry now, because the definition is shared and the next
    // frame of the same command overwrites them.
    request->cyclic(definition->cyclic());
    request->generateErrorMessage(definition->generateErrorMessage());
    request->progress(definition->progress());
    request->commandNumber(definition->commandNumber());
    request->commandExtension(definition->commandExtension());
    request->confirmationId(com::CLng(com::Variant(definition->confirmationId())));
    request->entryPoint(definition->entryPoint());
    // The marker stands in place of the document until the values are bound.
    if (lateBinding && hasRequestFields(*definition))
        request->requestDocument(std::string(OnlineRequestEntry::kLateBinding));
    else
        request->requestDocument(
            required(m_commandGenerator).Generic_Request(communicationReference, definition, values, parameterList));
    request->response(definition->Response());
    request->parameterList(parameterList);
    // An empty document is never queued. The reason is read right after the attempt, since the
    // generator clears it at its next request.
    if (!request->requestDocument().empty()) {
        m_requests->Add(std::move(request));
    } else if (const auto& failure = required(m_commandGenerator).LastPackFailure(); !failure.empty()) {
        noteRefusal(request->confirmationId(), "command " + std::to_string(request->commandNumber()) + ": " + failure);
    }
    detail::traceStep(kCommandSequencerClassName, "BuildGenericCommand", " ended");
}

// The text is given out once and then forgotten; an id without a noted failure gives an empty
// text.
std::string CommandSequencer::TakePackFailure(int32_t confirmationId) {
    const auto found = m_packFailures.find(confirmationId);
    if (found == m_packFailures.end())
        return {};
    std::string text = std::move(found->second);
    m_packFailures.erase(found);
    return text;
}

} // namespace PandevDtm
