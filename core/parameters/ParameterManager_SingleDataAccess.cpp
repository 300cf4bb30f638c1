// Pending data-access requests carried into HART commands (confirmation id 2001), their answers
// to the clients, their early ends, and the identity of another device answered to them.
#include "core/parameters/ParameterManager.h"

#include "core/device/DTMVariableAccess.h"
#include "core/device/ParameterListManager.h"
#include "core/dtm/Main.h"
#include "core/dtm/PandevTools.h"
#include "core/dtm/Trace.h"
#include "core/hart/CommandEvaluator.h"
#include "core/hart/CommandGenerator.h"
#include "core/hart/CommandSequencer.h"
#include "core/hart/DeviceIdentity.h"
#include "core/hart/GenericCommandManager.h"
#include "core/hart/OnlineRequestEntry.h"
#include "core/parameters/SingleDataAccessEntry.h"

#include "PandevCommand/CXML_HARTCommand.h"
#include "PandevCommand/CXML_ParameterName.h"
#include "PandevCommand/CXML_Request.h"
#include "PandevCommand/CXML_Response.h"
#include "ZEBPDAccessInformation/CXMLLoad.h"
#include "ZEBPDFunctionAccess/CXMLLoad.h"
#include "ZEBPDParameterAccess/CXMLLoad.h"
#include "com/Conversions.h"
#include "com/Dispatchable.h"
#include "com/Error.h"
#include "com/Strings.h"
#include "dataaccess/IZEBDataAccessCallback.h"
#include "fdt/CommunicationError.h"
#include "fdt/DtmVariable.h"
#include "fdt/VariablesConverter.h"
#include "fdt/VariableList.h"
#include "fdt/VariablesDocument.h"
#include "plinth/Communication.h"
#include "plinth/InvokeIdGenerator.h"
#include "plinth/NoticeQueue.h"
#include "plinth/PlinthDtmMain.h"
#include "plinth/PlinthDtmMessageHandler.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_set>

namespace PandevDtm {

namespace {

constexpr const char* kParameterManagerSingleDataAccessClassName = "ParameterManager";
constexpr int16_t kHighestSilCommand = 127;
constexpr long kErrorKind = 2;
constexpr long kValueMissing = 1900;
constexpr long kValuesUnusable = 1901;
constexpr long kParameterManagerSingleDataAccessDocumentNotRendered = 1902;
constexpr long kParameterManagerSingleDataAccessNothingSentText = 1991;
constexpr long kNoErrorDetail = 1643;
constexpr int32_t kParameterManagerSingleDataAccessDefaultErrorCode = 7;
// The identity variables of a long address, in the order of its fields.
constexpr std::array<std::string_view, 3> kIdentityNames = {"MFR_ID", "MFR_DEVICE_TYP", "DEVICE_ID_NUMBER"};

using CommandList = GenericCommandManager::CommandList;
using ParameterCollection = com::Collection<std::shared_ptr<ZEBPDAccessInformation::CXML_Parameter>>;

const com::Variant& element(const std::vector<com::Variant>& arguments, size_t index) {
    if (index >= arguments.size())
        com::raise(com::err::SubscriptOutOfRange, kParameterManagerSingleDataAccessClassName);
    return arguments[index];
}

std::vector<com::Variant> commandElement(std::string frame, std::string variables, std::string invokeId,
                                         bool lateBinding) {
    return {com::Variant(std::move(frame)), com::Variant(std::move(variables)), com::Variant(std::move(invokeId)),
            com::Variant(lateBinding)};
}

// The command of a device function: its entry's name is the number, its index the extension.
GenericCommandManager::CommandId commandOf(ZEBPDFunctionAccess::CXML_DevFunction& function) {
    const auto entry = com::required(function.EnumeratorEntry(), kParameterManagerSingleDataAccessClassName, "A device function names no command");
    return {com::CInt(com::Variant(entry->name())), std::to_string(entry->index())};
}

bool sameCommand(const GenericCommandManager::CommandId& command, int16_t number, const std::string& extension) {
    return command.number == number && com::Val(command.extension) == com::Val(extension);
}

// The parameter names of a command's request or response; none without it.
template <class Part>
std::vector<std::string> parameterNames(const std::shared_ptr<Part>& part) {
    std::vector<std::string> names;
    if (part)
        for (const auto& name : *part->ParameterName())
            names.push_back(name->name());
    return names;
}

bool asksFor(const ParameterCollection& parameters, const std::string& id) {
    for (const auto& parameter : parameters)
        if (parameter->id() == id)
            return true;
    return false;
}

// Every parameter asked is asked by the other too; asking nothing covers nothing.
bool covers(const ParameterCollection& asked, const ParameterCollection& othersAsked) {
    for (const auto& parameter : asked)
        if (!asksFor(othersAsked, parameter->id()))
            return false;
    return asked.Count() > 0;
}

// A new variable with the data type, descriptor and name of the data set's own and another value.
std::shared_ptr<fdt::DtmVariable> copyWithValue(const std::shared_ptr<fdt::DtmVariable>& variable,
                                                const com::Variant& value) {
    auto copy = CreateVariable(variable->name(), GetVariableDataType(variable), value);
    copy->setDescriptor(variable->descriptor());
    return copy;
}

// The definitions of the request's parameters that the command's response carries: a read's
// asked parameters, a write's written ones (ids compared without regard to case).
std::vector<ParameterListManager::Parameter> answeredDefinitions(SingleDataAccessEntry& record,
                                                                 GenericCommandManager& definitions,
                                                                 ParameterListManager& offline,
                                                                 const GenericCommandManager::CommandId& commandId) {
    std::vector<ParameterListManager::Parameter> answered;
    const auto command = definitions.GetCommand(commandId.number, commandId.extension);
    for (const auto& name : parameterNames(command ? command->Response() : nullptr)) {
        auto definition = offline.GetParameterByName(name);
        if (!definition) {
            if (IsConstantName(name))
                continue;
            com::raise(com::err::InvalidProcedureCall, kParameterManagerSingleDataAccessClassName, "The response names an unknown parameter " + name);
        }
        const auto asks = [&](const auto& parameters) {
            for (const auto& parameter : parameters)
                if (com::equalsNoCase(parameter->id(), definition->id()))
                    return true;
            return false;
        };
        const auto& information = record.InformationDocument();
        const auto& access = record.AccessDocument();
        if ((information && asks(*information->Parameter())) || (!information && access && asks(*access->Parameter())))
            answered.push_back(std::move(definition));
    }
    return answered;
}

// A failed answer for the request's parameters that only the left-out commands carry; none when
// the sent commands carry them all.
std::shared_ptr<ZEBPDParameterAccess::CXML_Access> unsupportedAnswer(SingleDataAccessEntry& record,
                                                                     GenericCommandManager& definitions,
                                                                     ParameterListManager& offline,
                                                                     const CommandList& leftOut, const CommandList& sent,
                                                                     const std::shared_ptr<fdt::CommunicationError>& error) {
    std::unordered_set<std::string> carried;
    for (const auto& command : sent)
        for (const auto& definition : answeredDefinitions(record, definitions, offline, command))
            carried.insert(com::foldCase(definition->id()));
    auto answer = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    for (const auto& command : leftOut)
        for (const auto& definition : answeredDefinitions(record, definitions, offline, command)) {
            if (!carried.insert(com::foldCase(definition->id())).second)
                continue;
            auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
            parameter->id(definition->id());
            parameter->tableCode(definition->tableCode());
            parameter->CommunicationError(error);
            answer->Parameter()->Add(std::move(parameter));
        }
    return answer->Parameter()->Count() > 0 ? answer : nullptr;
}

// The client's values of a write: what the user entered just now. A variable named without a
// value asks for the data set's own, which goes as its origin allows.
std::shared_ptr<fdt::VariableList> enteredValues(ZEBPDParameterAccess::CXML_Access& access) {
    auto given = std::make_shared<fdt::VariableList>();
    for (const auto& parameter : *access.Parameter())
        if (const auto variable = parameter->DtmVariable(); variable && variable->Value())
            given->DtmVariables()->Add(variable);
    return given;
}

// "NAME: Why." of the written value of that name that the command kept from the device, as the
// write's account tells it; empty when the account tells no such fate (written, or still to go).
std::string writeFailureText(const WriteAccount& account, const std::string& name, int16_t command) {
    for (const auto& value : account.values()) {
        if (value.name != name || value.command != command || value.fate == WriteAccount::Fate::Pending ||
            value.fate == WriteAccount::Fate::Written)
            continue;
        std::string why = WriteAccount::reasonOf(value);
        if (why.empty())
            return why;
        why.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(why.front())));
        return name + ": " + why + ".";
    }
    return {};
}

com::Variant identityValue(const DeviceIdentity& longAddress, size_t index) {
    switch (index) {
    case 0:
        return com::Variant(longAddress.manufacturerId);
    case 1:
        return com::Variant(longAddress.deviceTypeId);
    default:
        return com::Variant(static_cast<int32_t>(longAddress.deviceId[0] << 16 | longAddress.deviceId[1] << 8 |
                                                 longAddress.deviceId[2]));
    }
}

} // namespace

// --- the start of a request ---

void ParameterManager::SDACommunication(std::vector<com::Variant>& vArguments) {
    TraceAlways("ParameterManager --> SDACommunication m_colOnlineRequests.Count=" +
                std::to_string(m_colOnlineRequests->Count()));
    const std::string tag = "[" + m_sSystemTag + "]";
    // The request may have ended while it waited for its turn (the DTM or its communication was
    // released meanwhile): an ended request starts nothing, and without a communication object
    // the request ends failed instead of raising on the loop.
    const std::string invokeId = com::CStr(element(vArguments, 1));
    if (!m_colSDARequests->Exists(invokeId))
        return;
    if (!communication()) {
        FailSingleDataAccessRequest(invokeId);
        return;
    }
    const std::string connectInvokeId = m_sCommunicationReference.empty() ? newInvokeId() : std::string();
    if (!m_sCommunicationReference.empty()) {
        GenericCommandExecution(vArguments);
        // The frame may have closed the DTM inside an end this told (a write refused by the rule
        // of writes): nothing is left to send on, and the call ends quietly.
        const auto comm = communication();
        if (!comm)
            return;
        if (comm->HasPendingRequests()) {
            Trace("ParameterManager : SDACommunication " + tag + " - Pending Requests", ServiceType::commandEdSupport);
        } else {
            Trace("ParameterManager : SDACommunication " + tag + " - Start Transaction", ServiceType::commandEdSupport);
            StartNextTransaction();
        }
    } else if (ConnectWithConfirm(connectInvokeId, callbackSelf(), kSingleDataAccessAction, false)) {
        Trace("ParameterManager :  SDACommunication " + tag + " - Connect", ServiceType::commandEdSupport);
        addMethodEntry(connectInvokeId, "GenericCommandExecution", com::Variant(vArguments));
    } else {
        Trace("ParameterManager <-- SDACommunication " + tag + " - Connect ERROR", ServiceType::commandEdSupport);
        FailSingleDataAccessRequest(com::CStr(element(vArguments, 1)));
        return;
    }
    TraceAlways("ParameterManager <-- SDACommunication");
}

void ParameterManager::GenericCommandExecution(std::vector<com::Variant>& attributes) {
    std::string invokeId;
    const auto failure = com::trap([&] {
        invokeId = com::CStr(element(attributes, 1));
        const auto record = m_colSDARequests->Item(invokeId);
        auto requests = CommandsForRequest(*record);
        for (auto& command : requests.preWrite)
            BuildGenericCommand(command);
        if (requests.unsupported)
            putAnswer(requests.unsupported, *record);
        if (requests.commands.empty()) {
            FailSingleDataAccessRequest(invokeId);
            return;
        }
        for (auto& command : requests.commands)
            BuildGenericCommand(command);
    });
    if (!failure)
        return;
    Trace("ParameterManager --> GenericCommandExecution [" + m_sSystemTag + "] FAILED: " + failure->description(),
          ServiceType::allSupport);
    com::resumeNext([&] { FailSingleDataAccessRequest(invokeId); });
}

// --- the commands of a request ---

ParameterManager::RequestCommands ParameterManager::CommandsForRequest(SingleDataAccessEntry& record) {
    RequestCommands result;
    const auto definitions = GenericCommandManager();
    CommandList commands;
    // The write commands the rule of writes left out: the device or its revision lacks them.
    CommandList leftOut;
    // The entered values of a write left out as the device cannot take them, as the client is told.
    std::string notWritten;
    // A function's request values, asked of its client before the rule judges its writes: what the
    // client's fields give was entered just now, as what the function itself gives.
    PreparedRequests prepared;
    if (const auto& function = record.FunctionDocument()) {
        for (const auto& devFunction : *function->DevFunction())
            commands.push_back(commandOf(*devFunction));
        // A command the device or its revision lacks is left out before anyone is asked.
        const auto sequencer = CommandSequencer();
        for (const auto& command : commands) {
            if (sequencer->RevisionLacks(command.number) || sequencer->DeviceLacks(command.number))
                continue;
            auto& values = prepared[{command.number, command.extension}];
            if (!values.asked)
                values = prepareRequestValues(command.number, command.extension, record);
        }
        // The function's writes go by the rule of writes too: a value neither the function nor the
        // client gives must be one read from the device or entered.
        if (!judgeFunctionWrites(record, *function, commands, leftOut, prepared)) {
            result.unsupported = unsupportedAnswer(record, *definitions, *ParameterListManager(), commands, {},
                                                   NewErrorObject(kErrorKind, record.Account().notWrittenText()));
            return result;
        }
    } else if (const auto& information = record.InformationDocument()) {
        std::vector<std::string> names;
        for (const auto& parameter : *information->Parameter())
            names.push_back(parameter->name());
        commands = definitions->HighestCommonCommands(names, false);
        bIsUnsuccessCommand = false;
        // The read-only mode of a safety module admits the universal and common-practice reads only.
        if (IsSILMode()) {
            const auto cut = std::find_if(commands.begin(), commands.end(),
                                          [](const auto& command) { return command.number > kHighestSilCommand; });
            bIsUnsuccessCommand = cut != commands.end();
            commands.erase(cut, commands.end());
        }
    } else {
        const auto& access = com::required(record.AccessDocument(), kParameterManagerSingleDataAccessClassName, "The request holds no document");
        takeHeldValues(*access);
        std::vector<std::string> names;
        for (const auto& parameter : *access->Parameter())
            names.push_back(com::required(parameter->DtmVariable(), kParameterManagerSingleDataAccessClassName, "A written value has no variable")->name());
        commands = definitions->WriteCommandsFor(names);
        // Nothing of the write goes out: the client reads why, and each written value is answered
        // as failed for that reason.
        const auto refuseWrite = [&](const std::string& refused) {
            const std::string text = resourceText(kParameterManagerSingleDataAccessNothingSentText) + " " + refused;
            Trace("ParameterManager --> request " + record.RequestInvokeId() + " not sent: " + refused,
                  ServiceType::comSupport);
            record.MarkFailed();
            if (const auto client = record.Callback())
                client->OnError(kErrorKind, text);
            result.unsupported = unsupportedAnswer(record, *definitions, *ParameterListManager(), commands, {},
                                                   NewErrorObject(kErrorKind, text));
            return result;
        };
        // Each value is the field's own before any rule meets it.
        if (const std::string refused = judgeWrittenValues(*access); !refused.empty())
            return refuseWrite(refused);
        for (const auto& parameter : *access->Parameter())
            if (const auto given = parameter->DtmVariable(); given && given->Value())
                ParameterListManager()->NoteEntered(given->name());
        // The rule of writes: what the device lacks is left out and said, a value that cannot go
        // as entered refuses the whole write.
        const auto sequencer = CommandSequencer();
        const auto given = enteredValues(*access);
        auto sendable = sequencer->WritableCommands(commands, *given, kSingleDataAccessAction);
        record.Account() = sequencer->TakeAccount(kSingleDataAccessAction);
        const auto leftOutWhy = sequencer->TakeLeftOutWrites(kSingleDataAccessAction);
        const bool anyLeftOut = !leftOutWhy.empty();
        std::string refused = sequencer->TakePackFailure(kSingleDataAccessAction);
        // A value the device cannot take keeps back only itself: the rest of the write goes, and
        // the value is named as not written.
        if (!refused.empty() && !sendable.empty() &&
            refused == sequencer->TakeUnwritableRefusal(kSingleDataAccessAction))
            refused.clear();
        CommandList preReads;
        for (const auto& command : definitions->PreWriteCommandsFor(commands, access))
            if (!sequencer->RevisionLacks(command.number) && !sequencer->DeviceLacks(command.number))
                preReads.push_back(command);
        // A value never read may still be read before the write: then the rule judges again when
        // the write is sent. Anything else it refuses is refused now, before anything goes out.
        if (!refused.empty() && (anyLeftOut || preReads.empty()))
            return refuseWrite(refused);
        notWritten = record.Account().leftOutText();
        if (const auto client = record.Callback(); client && !notWritten.empty())
            client->OnError(kErrorKind, notWritten);
        if (refused.empty()) {
            for (const auto& command : commands) {
                const auto sends = [&](const auto& sent) {
                    return sameCommand(sent, command.number, command.extension);
                };
                if (std::none_of(sendable.begin(), sendable.end(), sends))
                    leftOut.push_back(command);
            }
            commands = std::move(sendable);
            tellLeftOutForValues(record, leftOut, leftOutWhy);
            // Nothing is written: a read before it would be sent for nothing.
            if (commands.empty())
                preReads.clear();
        }
        for (const auto& command : preReads) {
            const std::string variables = ParameterListForRequest(command.number, command.extension, record);
            if (!variables.empty())
                result.preWrite.push_back(commandElement(requestFrame(command.number, command.extension, 0, 0),
                                                         variables, m_objInvokeIdGenerator->NewInvokeId(), false));
        }
    }

    const float step = commands.size() >= 2 ? 100.0F / static_cast<float>(commands.size()) : 0.0F;
    const bool lateBinding = record.AccessDocument() != nullptr;
    const auto sequencer = CommandSequencer();
    if (!leftOut.empty())
        record.MarkFailed();
    CommandList sent;
    for (size_t i = 0; i < commands.size(); ++i) {
        const auto& command = commands[i];
        // A command left out (its request values missing, no definition, or one the device's
        // revision lacks) fails the request: the client asked for it.
        std::string variables;
        if (const auto found = prepared.find({command.number, command.extension}); found != prepared.end())
            variables = tellPreparedValues(found->second, record);
        else
            variables = ParameterListForRequest(command.number, command.extension, record);
        if (variables.empty()) {
            record.MarkFailed();
            continue;
        }
        const auto progress = static_cast<int32_t>(com::roundHalfEven(static_cast<double>(i + 1) * step));
        std::string frame = requestFrame(command.number, command.extension, progress, kSingleDataAccessAction);
        // A command without definition would never be answered, and the request never end.
        if (frame.empty()) {
            record.MarkFailed();
            continue;
        }
        // Nor would one the device's revision lacks, which the sequencer drops: what only it
        // carries is answered as failed.
        if (sequencer->RevisionLacks(command.number)) {
            record.MarkFailed();
            leftOut.push_back(command);
            continue;
        }
        std::string invokeId = m_objInvokeIdGenerator->NewInvokeId();
        record.AddInvokeId(invokeId);
        result.commands.push_back(commandElement(std::move(frame), std::move(variables), std::move(invokeId), lateBinding));
        sent.push_back(command);
    }
    if (!leftOut.empty())
        result.unsupported =
            unsupportedAnswer(record, *GenericCommandManager(), *ParameterListManager(), leftOut, sent,
                              notWritten.empty() ? DefaultErrorObject() : NewErrorObject(kErrorKind, notWritten));
    return result;
}

// A variable named without a value is written as the data set holds it now: a value read or
// entered is taken into the write as it stands (a read before the write must not change what
// goes); one never given stays without value, and the rule refuses it by name.
void ParameterManager::takeHeldValues(ZEBPDParameterAccess::CXML_Access& access) {
    auto& offline = *ParameterListManager();
    const auto definitions = GenericCommandManager();
    for (const auto& parameter : *access.Parameter()) {
        const auto named = parameter->DtmVariable();
        if (!named || named->Value())
            continue;
        const ValueOrigin origin = offline.OriginOf(named->name());
        const auto shape = definitions->DefinedShape(named->name());
        const auto held = offline.GetVariableByName(named->name());
        if (!origin.hasValue() || !shape || !origin.fits(*shape) || !held)
            continue;
        auto taken = CreateVariable(held->name(), GetVariableDataType(held), GetVariableValue(held));
        taken->setDescriptor(held->descriptor());
        parameter->DtmVariable(std::move(taken));
    }
}

// A value a client hands a write under another data type than its field's is converted by the
// data set when it converts exactly, and goes on as the field's own; any other is named with why.
// One of the field's own type goes on as it is, for the packing to judge. The refusals, joined;
// empty when every value can go.
std::string ParameterManager::judgeWrittenValues(ZEBPDParameterAccess::CXML_Access& access) {
    auto& offline = *ParameterListManager();
    std::vector<std::string> refusals;
    for (const auto& parameter : *access.Parameter()) {
        const auto given = parameter->DtmVariable();
        if (!given || !given->Value())
            continue;
        FieldValue judged = offline.ValueForWrite(given);
        if (!judged.refusal.empty())
            refusals.push_back(std::move(judged.refusal));
        else if (judged.variable != given)
            parameter->DtmVariable(std::move(judged.variable));
    }
    for (auto& refusal : refusals)
        if (&refusal != &refusals.back() && refusal.ends_with('.'))
            refusal.pop_back();
    return com::Join(refusals, "; ");
}

// A command the rule left out because a value it carries was neither read nor entered (one the
// client asked to write as the data set holds it) is told by name; one the device lacks is
// silent here, as another command may carry its values.
void ParameterManager::tellLeftOutForValues(SingleDataAccessEntry& record, const CommandList& leftOut,
                                            const std::vector<std::string>& leftOutWhy) {
    const auto client = record.Callback();
    if (!client)
        return;
    const auto sequencer = CommandSequencer();
    for (const auto& command : leftOut) {
        if (sequencer->RevisionLacks(command.number) || sequencer->DeviceLacks(command.number))
            continue;
        const std::string prefix = "command " + std::to_string(command.number) + " (";
        for (const auto& why : leftOutWhy)
            if (why.starts_with(prefix))
                client->OnError(kErrorKind, resourceText(kParameterManagerSingleDataAccessNothingSentText) + " " + why);
    }
}

bool ParameterManager::judgeFunctionWrites(SingleDataAccessEntry& record, ZEBPDFunctionAccess::CXML_Values& function,
                                           CommandList& commands, CommandList& leftOut,
                                           const PreparedRequests& prepared) {
    const auto definitions = GenericCommandManager();
    auto given = std::make_shared<fdt::VariableList>();
    CommandList writes;
    for (const auto& devFunction : *function.DevFunction()) {
        const auto command = commandOf(*devFunction);
        const auto definition = definitions->GetCommand(command.number, command.extension);
        if (!definition || definition->commandType() != PandevCommand::fdt_write)
            continue;
        writes.push_back(command);
        const auto values = prepared.find({command.number, command.extension});
        if (values == prepared.end())
            continue;
        for (const auto& variable : values->second.given) {
            given->DtmVariables()->Add(variable);
            // The client's value is work of the session, though the data set takes the answer's.
            if (variable)
                ParameterListManager()->NoteEntered(variable->name());
        }
    }
    if (writes.empty())
        return true;
    const auto sequencer = CommandSequencer();
    const auto sendable = sequencer->WritableCommands(writes, *given, kSingleDataAccessAction);
    const auto leftOutWhy = sequencer->TakeLeftOutWrites(kSingleDataAccessAction);
    record.Account() = sequencer->TakeAccount(kSingleDataAccessAction);
    const std::string refused = sequencer->TakePackFailure(kSingleDataAccessAction);
    const auto client = record.Callback();
    if (!refused.empty()) {
        const std::string text = resourceText(kParameterManagerSingleDataAccessNothingSentText) + " " + refused;
        Trace("ParameterManager --> request " + record.RequestInvokeId() + " not sent: " + refused,
              ServiceType::comSupport);
        record.MarkFailed();
        if (client)
            client->OnError(kErrorKind, text);
        return false;
    }
    // What the function gives for a write the device or its revision lacks was entered all the
    // same: it is named as not written, as every write names it, and the others still go.
    std::unordered_set<int16_t> named;
    for (const auto& devFunction : *function.DevFunction()) {
        const auto command = commandOf(*devFunction);
        if (prepared.contains({command.number, command.extension}) ||
            (!sequencer->RevisionLacks(command.number) && !sequencer->DeviceLacks(command.number)))
            continue;
        for (const auto& variable : *devFunction->DtmVariable())
            if (variable) {
                record.Account().entered(command.number, variable->name());
                named.insert(command.number);
            }
    }
    if (const std::string notWritten = record.Account().leftOutText(); client && !notWritten.empty())
        client->OnError(kErrorKind, notWritten);
    for (const auto& why : leftOutWhy) {
        const bool told = std::any_of(named.begin(), named.end(), [&why](int16_t number) {
            return why.starts_with("command " + std::to_string(number) + " (");
        });
        if (client && !told)
            client->OnError(kErrorKind, resourceText(kParameterManagerSingleDataAccessNothingSentText) + " " + why);
    }
    // A write left out fails the function, which asked for it; the others still go.
    const auto isSent = [&sendable](const GenericCommandManager::CommandId& command) {
        return std::any_of(sendable.begin(), sendable.end(),
                           [&command](const auto& sent) { return sameCommand(sent, command.number, command.extension); });
    };
    for (const auto& write : writes)
        if (!isSent(write)) {
            leftOut.push_back(write);
            std::erase_if(commands, [&write](const auto& command) {
                return sameCommand(command, write.number, write.extension);
            });
        }
    return true;
}

std::string ParameterManager::requestFrame(int16_t commandNumber, const std::string& commandExtension,
                                           int32_t progress, int32_t confirmationId) {
    return CommandGenerator()->GenericCommandFrameDocument(commandNumber, commandExtension, PandevCommand::fdt_only,
                                                           false, progress, false, true, confirmationId);
}

std::string ParameterManager::ParameterListForRequest(int16_t commandNumber, const std::string& commandExtension,
                                                      SingleDataAccessEntry& record) {
    // A write is packed when it is sent, from the written values and the data set.
    if (record.AccessDocument())
        return std::string(OnlineRequestEntry::kLateBinding);
    auto prepared = prepareRequestValues(commandNumber, commandExtension, record);
    return tellPreparedValues(prepared, record);
}

ParameterManager::PreparedValues ParameterManager::prepareRequestValues(int16_t commandNumber,
                                                                        const std::string& commandExtension,
                                                                        SingleDataAccessEntry& record) {
    PreparedValues prepared;
    prepared.asked = true;
    prepared.command = commandNumber;
    const auto command = GenericCommandManager()->GetCommand(commandNumber, commandExtension);
    const auto names = parameterNames(command ? command->Request() : nullptr);
    if (names.empty()) {
        prepared.text = EmptyVariablesDocument();
        return prepared;
    }

    auto variables = std::make_shared<fdt::VariablesDocument>();
    std::shared_ptr<ZEBPDFunctionAccess::CXML_DevFunction> supplier;
    if (const auto& function = record.FunctionDocument())
        for (const auto& devFunction : *function->DevFunction())
            if (sameCommand(commandOf(*devFunction), commandNumber, commandExtension)) {
                supplier = devFunction;
                for (const auto& variable : *supplier->DtmVariable()) {
                    variables->DtmVariables()->Add(variable);
                    prepared.given.push_back(variable);
                }
                break;
            }
    const auto supplied = [&](const std::string& name) {
        if (supplier)
            for (const auto& variable : *supplier->DtmVariable())
                if (variable->name() == name)
                    return true;
        return false;
    };

    auto asked = std::make_shared<ZEBPDAccessInformation::CXML_Information>();
    auto& offline = *ParameterListManager();
    for (const auto& name : names) {
        // The command's own number is no value of the client's; the data set's variable is packed.
        if (supplied(name) || CommandGenerator::PacksFromCommandNumber(name, commandNumber))
            continue;
        const auto definition = offline.GetParameterByName(name);
        if (!definition)
            continue;
        const auto variable = com::required(definition->DtmVariable(), kParameterManagerSingleDataAccessClassName, "A parameter definition has no variable");
        auto parameter = std::make_shared<ZEBPDAccessInformation::CXML_Parameter>();
        parameter->name(variable->name());
        parameter->byteLength(definition->size());
        parameter->dataType(GetVariableDataType(variable));
        parameter->tableCode(definition->tableCode());
        parameter->id(definition->id());
        parameter->opc(definition->opc());
        asked->Parameter()->Add(std::move(parameter));
    }

    std::string askedText;
    if (asked->Parameter()->Count() > 0 && ZEBPDAccessInformation::CXMLLoad().GenerateXML(askedText, asked)) {
        const auto client = com::required(record.Callback(), kParameterManagerSingleDataAccessClassName, "The client of the request is gone");
        const std::string answer = client->Get(askedText);
        if (answer.empty()) {
            // Told only when the command is sent without them: a write the rule leaves out for
            // these very values says so in its own words.
            for (const auto& parameter : *asked->Parameter())
                prepared.missing.push_back(parameter->name());
            return prepared;
        }
        ZEBPDParameterAccess::CXMLLoad loader;
        std::shared_ptr<ZEBPDParameterAccess::CXML_Access> values;
        if (!loader.LoadXML(answer, values, m_objSchemaCache)) {
            prepared.unusable = true;
            return prepared;
        }
        for (const auto& parameter : *values->Parameter())
            // "-/-" is the mark of a value never read, whoever gives it: the data set's own is
            // packed and judged in its place.
            if (const auto variable = parameter->DtmVariable(); variable && !HoldsNoValue(variable)) {
                variables->DtmVariables()->Add(variable);
                prepared.given.push_back(variable);
                prepared.entered.push_back(variable->name());
            }
    }

    variables->setNodeId("REQUIRED");
    if (!fdt::VariablesConverter().Write(variables, prepared.text))
        prepared.text = EmptyVariablesDocument();
    return prepared;
}

std::string ParameterManager::tellPreparedValues(const PreparedValues& prepared, SingleDataAccessEntry& record) {
    const auto client = record.Callback();
    if (!prepared.missing.empty() || prepared.unusable) {
        if (client) {
            for (const auto& name : prepared.missing)
                client->OnError(kErrorKind, com::Replace(resourceText(kValueMissing), "#1", name));
            if (prepared.unusable)
                client->OnError(kErrorKind, resourceText(kValuesUnusable));
        }
        return {};
    }
    // What the client's fields give is what its user entered there: its end names it written or not.
    for (const auto& name : prepared.entered)
        record.Account().entered(prepared.command, name);
    return prepared.text;
}

// --- requests that cannot be packed ---

// A value that does not fit its field (too long, a character the field's set lacks, a date HART
// cannot carry) is not sent: the client reads which value and why, before anything went to the
// device, and its access ends failed as a refusal of the device would end it.
void ParameterManager::failUnpackedRequest(const OnlineRequestEntry& request, const std::string& failure) {
    const std::string text = resourceText(kParameterManagerSingleDataAccessNothingSentText) + " " + failure;
    Trace("ParameterManager --> request " + request.invokeId() + " not sent: " + failure, ServiceType::comSupport);
    const auto client = CallbackForInvokeId(request.invokeId());
    if (!client) {
        reportError(text);
        return;
    }
    client->OnError(kErrorKind, text);
    // The refusal named what the command carried, which is refused for it; the write's other
    // commands still go, and what becomes of them is told as of any write.
    if (const auto record = requestWaitingFor(request.invokeId()))
        record->Account().refusedBeforeSending(request.commandNumber(), failure);
    m_objUnpackedError = NewErrorObject(kErrorKind, text);
    SingleDataAccessResponse(request, false);
    m_objUnpackedError.reset();
}

std::string ParameterManager::refusedAccessWrite(const OnlineRequestEntry& request) {
    const auto record = requestWaitingFor(request.invokeId());
    const auto access = record ? record->AccessDocument() : nullptr;
    if (!access || record->WriteJudged())
        return {};
    record->MarkWriteJudged();
    const auto sequencer = CommandSequencer();
    auto& queued = *sequencer->Requests();
    CommandList commands{{request.commandNumber(), request.commandExtension()}};
    std::vector<long> others;
    for (long position = 1; position <= queued.Count(); ++position) {
        const auto& other = queued.Item(position);
        if (other->isLateBound() && record->IncludesInvokeID(other->invokeId())) {
            commands.push_back({other->commandNumber(), other->commandExtension()});
            others.push_back(position);
        }
    }
    // A value left out before, as the device cannot take it, was named then: the commands still
    // to send are judged with the values they carry.
    std::unordered_set<std::string> carried;
    const auto definitions = GenericCommandManager();
    for (const auto& command : commands) {
        const auto definition = definitions->GetCommand(command.number, command.extension);
        for (auto& name : parameterNames(definition ? definition->Request() : nullptr))
            carried.insert(std::move(name));
    }
    fdt::VariableList given;
    const auto entered = enteredValues(*access);
    for (const auto& variable : *entered->DtmVariables())
        if (carried.contains(variable->name()))
            given.DtmVariables()->Add(variable);
    sequencer->WritableCommands(commands, given, kSingleDataAccessAction);
    sequencer->TakeLeftOutWrites(kSingleDataAccessAction);
    WriteAccount account = sequencer->TakeAccount(kSingleDataAccessAction);
    std::string refused = sequencer->TakePackFailure(kSingleDataAccessAction);
    // Judged again as it goes out, after the reads before it: this is what the write carries.
    record->Account() = std::move(account);
    if (refused.empty())
        return refused;
    // The refusal names every value in one error: nothing of the write goes out.
    record->MarkNotWrittenTold();
    // Nothing of the write goes out: its other commands leave the queue with it.
    for (auto position = others.rbegin(); position != others.rend(); ++position) {
        const auto& other = queued.Item(*position);
        record->Account().refusedBeforeSending(other->commandNumber(), refused);
        record->RemoveInvokeId(other->invokeId());
        queued.Remove(*position);
    }
    return refused;
}

// The command just built for the invoke id was not queued because a value did not fit: its
// action ends failed here, since no answer will ever end it.
void ParameterManager::endUnpackedCommand(const PandevCommand::CXML_HARTCommand& definition,
                                          const std::string& invokeId) {
    const int32_t action = com::CLng(com::Variant(definition.confirmationId()));
    const std::string failure = CommandSequencer()->TakePackFailure(action);
    if (failure.empty())
        return;
    if (action == kSingleDataAccessAction) {
        const auto request = std::make_shared<OnlineRequestEntry>();
        request->invokeId(invokeId);
        request->commandNumber(definition.commandNumber());
        request->commandExtension(definition.commandExtension());
        failUnpackedRequest(*request, failure);
        return;
    }
    endUnpackedAction(action, failure);
}

// --- answers ---

std::shared_ptr<SingleDataAccessEntry> ParameterManager::requestWaitingFor(std::string_view transactionInvokeId) const {
    for (const auto& record : *m_colSDARequests)
        if (record->IncludesInvokeID(transactionInvokeId))
            return record;
    return nullptr;
}

std::shared_ptr<dataaccess::IZEBDataAccessCallback> ParameterManager::CallbackForInvokeId(const std::string& invokeId) {
    const auto record = requestWaitingFor(invokeId);
    return record ? record->Callback() : nullptr;
}

std::shared_ptr<fdt::DtmVariable> ParameterManager::pendingAccessVariable(const std::string& invokeId,
                                                                         const std::string& name) {
    const auto record = requestWaitingFor(invokeId);
    if (const auto& access = record ? record->AccessDocument() : nullptr)
        for (const auto& parameter : *access->Parameter())
            if (const auto variable = parameter->DtmVariable();
                variable && variable->Value() && variable->name() == name)
                return variable;
    return nullptr;
}

void ParameterManager::SingleDataAccessResponse(const OnlineRequestEntry& request, bool result) {
    const bool success = result;
    const auto record = requestWaitingFor(request.invokeId());
    const auto client = record ? record->Callback() : nullptr;
    if (!client)
        return;
    const auto failure = com::trap([&] {
        record->RemoveInvokeId(request.invokeId());
        if (!success) {
            record->MarkFailed();
            // A failed command ends the request: what it had still to write is not sent. One
            // refused before sending keeps back only what it carried: nothing failed on the wire.
            if (!m_objUnpackedError)
                record->Account().stopped(request.commandNumber());
        }
        if (success && record->InformationDocument())
            noteAnsweredValues(*record, request);
        if (success && record->FunctionDocument())
            tellFunctionNotRead(*record, request, *client);
        const bool last = record->InvokeIds()->Count() == 0;
        if (last && !record->Failed())
            tellNotRead(*record, *client);
        tellNotWritten(*record, *client);
        if (last)
            m_colSDARequests->Remove(record->RequestInvokeId());
        putAnswer(answerDocument(*record, request, success), *record);
        if (success && record->AccessDocument() && auditTrailOn() &&
            ParameterListManager()->AuditTrailEntries()->Count() > 0)
            auditPendingChanges();
        if (!last)
            return;
        if (auto handler = m_objMessageHandler.lock())
            handler->OnProgress(m_sSystemTag, "", 0, false);
        // The request succeeded only when each of its commands was sent and answered, and each
        // value it entered was written.
        tellAccessFinished(client, record->RequestInvokeId(), !record->Failed());
    });
    if (!failure)
        return;
    Trace("ParameterManager --> SingleDataAccessResponse [" + m_sSystemTag + "] FAILED: " + failure->description(),
          ServiceType::allSupport);
    // The request is over for the client: later answers of its other commands find no record.
    if (m_colSDARequests->Exists(record->RequestInvokeId()))
        m_colSDARequests->Remove(record->RequestInvokeId());
    com::resumeNext([&] { tellAccessFinished(client, record->RequestInvokeId(), false); });
}

// The values the answer to the request's command carried: those its evaluation decoded, or, for
// an answer that served another request's command as well, every value the command reads.
void ParameterManager::noteAnsweredValues(SingleDataAccessEntry& record, const OnlineRequestEntry& request) {
    const auto evaluator = CommandEvaluator();
    if (evaluator->LastCommandNumber() == request.commandNumber()) {
        record.NoteAnswered(evaluator->LastAnsweredNames());
        return;
    }
    const auto definition = GenericCommandManager()->GetCommand(request.commandNumber(), request.commandExtension());
    const auto response = definition ? definition->Response() : nullptr;
    if (!response)
        return;
    std::vector<std::string> names;
    for (const auto& field : *response->ParameterName())
        if (field)
            names.push_back(field->name());
    record.NoteAnswered(names);
}

// A read ends well only when each value it asked for came back: one the device's revision has
// no command for, or one its answer did not carry, is named, and the read fails.
void ParameterManager::tellNotRead(SingleDataAccessEntry& record, dataaccess::IZEBDataAccessCallback& client) {
    const auto& information = record.InformationDocument();
    if (!information)
        return;
    const auto definitions = GenericCommandManager();
    std::vector<std::string> notRead;
    for (const auto& asked : *information->Parameter()) {
        const std::string& name = asked->name();
        if (IsResponseVariable(name) || record.Answered(name) ||
            std::find_if(notRead.begin(), notRead.end(), [&name](const auto& told) { return told.starts_with(name + " ("); }) !=
                notRead.end())
            continue;
        const auto readers = definitions->HighestCommonCommands({name}, false);
        notRead.push_back(name + " (" +
                          (readers.empty() ? std::string("the device's revision has no command that reads it")
                                           : "the device's answer to command " + std::to_string(readers.front().number) +
                                                 " did not carry it") +
                          ")");
    }
    if (notRead.empty())
        return;
    record.MarkFailed();
    client.OnError(kErrorKind, "Not read: " + com::Join(notRead, "; ") + ".");
}

// A device function that reads ends well only when the answer carried every value its command
// reads: an older revision's shorter answer leaves the others as they were, unread.
void ParameterManager::tellFunctionNotRead(SingleDataAccessEntry& record, const OnlineRequestEntry& request,
                                           dataaccess::IZEBDataAccessCallback& client) {
    const auto evaluator = CommandEvaluator();
    const auto definition = GenericCommandManager()->GetCommand(request.commandNumber(), request.commandExtension());
    if (!definition || definition->commandType() != PandevCommand::fdt_read || !definition->Response() ||
        evaluator->LastCommandNumber() != request.commandNumber())
        return;
    const auto& carried = evaluator->LastAnsweredNames();
    auto& offline = *ParameterListManager();
    std::vector<std::string> notRead;
    for (const auto& field : *definition->Response()->ParameterName()) {
        if (!field)
            continue;
        const std::string& name = field->name();
        if (IsConstantName(name) || IsResponseVariable(name) || !offline.GetParameterByName(name) ||
            std::find(carried.begin(), carried.end(), name) != carried.end())
            continue;
        notRead.push_back(name);
    }
    if (notRead.empty())
        return;
    record.MarkFailed();
    client.OnError(kErrorKind, "Not read: " + com::Join(notRead, ", ") + " (the device's answer to command " +
                                   std::to_string(request.commandNumber()) + " did not carry " +
                                   (notRead.size() == 1 ? "it" : "them") + ").");
}

// The entered values the device's answers kept from it, told the client once.
void ParameterManager::tellNotWritten(SingleDataAccessEntry& record, dataaccess::IZEBDataAccessCallback& client) {
    if (record.NotWrittenTold())
        return;
    const std::string unwritten = record.Account().answeredUnwrittenText();
    if (unwritten.empty())
        return;
    record.MarkFailed();
    record.MarkNotWrittenTold();
    client.OnError(kErrorKind, unwritten);
}

std::shared_ptr<ZEBPDParameterAccess::CXML_Access> ParameterManager::answerDocument(SingleDataAccessEntry& record,
                                                                                      const OnlineRequestEntry& request,
                                                                                      bool success) {
    auto answer = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    auto& offline = *ParameterListManager();
    std::shared_ptr<fdt::CommunicationError> error;
    if (!success) {
        error = m_objUnpackedError ? m_objUnpackedError : CommandEvaluator()->LastCommunicationError();
        if (!error)
            error = DefaultErrorObject();
    }
    const auto add = [&](const std::string& id, int16_t tableCode, const std::shared_ptr<fdt::DtmVariable>& variable,
                         const std::shared_ptr<fdt::CommunicationError>& failure) {
        auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
        parameter->id(id);
        parameter->tableCode(tableCode);
        if (success)
            parameter->DtmVariable(variable);
        else
            parameter->CommunicationError(failure);
        answer->Parameter()->Add(std::move(parameter));
    };

    const auto& information = record.InformationDocument();
    if (information)
        for (const auto& asked : *information->Parameter())
            if (IsResponseVariable(asked->name()))
                add(asked->id(), asked->tableCode(), success ? offline.GetVariableByName(asked->name()) : nullptr,
                    error);

    // A written value the device kept from itself is answered with what its write knows of it (the
    // device does not implement the command, refused it, ...), where no failed communication says
    // more.
    const bool accountTells = !success && record.AccessDocument() && !m_objUnpackedError &&
                              !CommandEvaluator()->LastCommunicationError();
    std::unordered_set<std::string> added;
    for (const auto& definition : answeredDefinitions(record, *GenericCommandManager(), offline,
                                                      {request.commandNumber(), request.commandExtension()})) {
        const std::string told = accountTells ? writeFailureText(record.Account(), definition->DtmVariable()->name(),
                                                                 request.commandNumber())
                                              : std::string();
        add(definition->id(), definition->tableCode(), definition->DtmVariable(),
            told.empty() ? error : NewErrorObject(kErrorKind, told));
        added.insert(com::foldCase(definition->id()));
    }
    // The written values the failure kept from being sent, and not answered yet, are answered
    // now: nothing else will. A refusal before sending named them all, in its own words.
    if (!success && record.AccessDocument())
        for (const auto& value : record.Account().values()) {
            if (value.fate != WriteAccount::Fate::NotSent && value.fate != WriteAccount::Fate::RefusedByRule)
                continue;
            const auto definition = offline.GetParameterByName(value.name);
            bool asked = false;
            if (definition)
                for (const auto& parameter : *record.AccessDocument()->Parameter())
                    asked = asked || com::equalsNoCase(parameter->id(), definition->id());
            if (!asked || record.AnsweredId(definition->id()) || !added.insert(com::foldCase(definition->id())).second)
                continue;
            add(definition->id(), definition->tableCode(), nullptr,
                m_objUnpackedError
                    ? error
                    : NewErrorObject(kErrorKind, writeFailureText(record.Account(), value.name, value.command)));
        }
    if (success && record.FunctionDocument())
        auditAnsweredFunctions(record, request);
    return answer;
}

// A failed command ends every data access request still queued: each item the commands left in
// the queue were to answer, and that no answer gave yet, is answered now with why, as nothing
// else will answer it. The failed command itself, queued for another request, is answered with
// its failure, as the failed request's items were where no write of theirs tells more.
void ParameterManager::answerCutOffItems(const OnlineRequestEntry& failed) {
    com::resumeNext([&] {
        const auto definitions = GenericCommandManager();
        auto& offline = *ParameterListManager();
        const std::string after = " was not sent after command " + std::to_string(failed.commandNumber()) + " failed.";
        std::shared_ptr<fdt::CommunicationError> failure = CommandEvaluator()->LastCommunicationError();
        if (!failure)
            failure = DefaultErrorObject();
        std::vector<std::pair<std::shared_ptr<SingleDataAccessEntry>, std::shared_ptr<ZEBPDParameterAccess::CXML_Access>>>
            answers;
        for (const auto& queued : *CommandSequencer()->Requests()) {
            if (!queued || queued->confirmationId() != kSingleDataAccessAction)
                continue;
            const auto record = requestWaitingFor(queued->invokeId());
            if (!record || !record->Callback())
                continue;
            auto found = std::find_if(answers.begin(), answers.end(), [&](const auto& each) { return each.first == record; });
            if (found == answers.end())
                found = answers.insert(answers.end(), {record, std::make_shared<ZEBPDParameterAccess::CXML_Access>()});
            const bool itself = sameCommand({queued->commandNumber(), queued->commandExtension()},
                                            failed.commandNumber(), failed.commandExtension());
            const std::string why = "Command " + std::to_string(queued->commandNumber()) + after;
            for (const auto& definition : answeredDefinitions(*record, *definitions, offline,
                                                              {queued->commandNumber(), queued->commandExtension()})) {
                if (record->AnsweredId(definition->id()))
                    continue;
                record->NoteAnsweredId(definition->id());
                auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
                parameter->id(definition->id());
                parameter->tableCode(definition->tableCode());
                parameter->CommunicationError(
                    itself ? failure : NewErrorObject(kErrorKind, definition->DtmVariable()->name() + ": " + why));
                found->second->Parameter()->Add(std::move(parameter));
            }
        }
        for (const auto& [record, answer] : answers)
            if (answer->Parameter()->Count() > 0)
                putAnswer(answer, *record);
    });
}

// One entry per device function of the request whose own command was answered.
void ParameterManager::auditAnsweredFunctions(SingleDataAccessEntry& record, const OnlineRequestEntry& request) {
    const auto definitions = GenericCommandManager();
    for (const auto& function : *record.FunctionDocument()->DevFunction()) {
        const auto command = commandOf(*function);
        if (!sameCommand(command, request.commandNumber(), request.commandExtension()))
            continue;
        const auto definition = definitions->GetCommand(command.number, command.extension);
        if (definition && definition->commandType() != PandevCommand::fdt_action)
            WriteAuditTrailEntry("HART Command " + std::to_string(command.number) + " - " + function->comment());
    }
}

void ParameterManager::putAnswer(const std::shared_ptr<ZEBPDParameterAccess::CXML_Access>& answer,
                                 SingleDataAccessEntry& record) {
    const auto client = com::required(record.Callback(), kParameterManagerSingleDataAccessClassName, "The client of the request is gone");
    std::string text;
    ZEBPDParameterAccess::CXMLLoad loader;
    for (const auto& parameter : *answer->Parameter())
        record.NoteAnsweredId(parameter->id());
    if (loader.GenerateXML(text, answer))
        client->Put(text, record.RequestInvokeId());
    else
        client->OnError(kErrorKind, resourceText(kParameterManagerSingleDataAccessDocumentNotRendered) + "\r\n" + loader.errorString());
}

bool ParameterManager::auditTrailOn() const {
    const auto main = MainDtm();
    return main && main->AuditTrailSupport();
}

std::shared_ptr<fdt::CommunicationError> ParameterManager::DefaultErrorObject() {
    auto error = std::make_shared<fdt::CommunicationError>();
    error->setErrorCode(kParameterManagerSingleDataAccessDefaultErrorCode);
    error->setDescription(resourceText(kNoErrorDetail));
    error->setTag(
        com::CStr(com::required(m_objParameterListManager, kParameterManagerSingleDataAccessClassName, "The DTM has no data set")->GetValueByName("TAG")));
    return error;
}

// --- early ends ---

void ParameterManager::tellSingleDataAccessClient(const std::string& invokeId, bool online) {
    if (auto client = CallbackForInvokeId(invokeId))
        client->DTMStatus(online ? -1 : 0);
}

void ParameterManager::FailSingleDataAccessRequest(std::string_view invokeId) {
    for (long i = 1; i <= m_colSDARequests->Count(); ++i) {
        const auto record = m_colSDARequests->Item(i);
        if (!com::equalsNoCase(record->RequestInvokeId(), invokeId))
            continue;
        m_colSDARequests->Remove(i);
        if (const auto client = record->Callback()) {
            client->DTMStatus(0);
            tellAccessFinished(client, record->RequestInvokeId(), false);
        }
        return;
    }
}

void ParameterManager::DropSingleDataAccessRequest(std::string_view invokeId) {
    for (long i = 1; i <= m_colSDARequests->Count(); ++i)
        if (com::equalsNoCase(m_colSDARequests->Item(i)->RequestInvokeId(), invokeId)) {
            m_colSDARequests->Remove(i);
            return;
        }
}

void ParameterManager::tellAccessFinished(const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& client,
                                          const std::string& invokeId, bool success) {
    const auto tell = [client, invokeId, success] { client->OnAccessFinished(invokeId, success); };
    const auto main = MainDtm();
    const auto dtm = main ? main->DtmKernel() : nullptr;
    if (!dtm) {
        tell();
        return;
    }
    // Told at once, as the clients (the DTM's pages, its single data access) rely on: after an
    // abort or a refusal that ended their requests, they find them ended. While the frame's
    // release of the communication runs, or a wait of the DTM holds its notices, from the loop:
    // a client may release the communication inside the end, which cannot complete inside the
    // call of the release that ended it, nor while the notice it waits for is held.
    if (!dtm->ReleaseOfCommunicationOwed() && !dtm->Notices()->held()) {
        dtm->Requests().end(plinth::AcceptedRequests::Kind::Access, invokeId, tell);
        return;
    }
    dtm->Requests().end(plinth::AcceptedRequests::Kind::Access, invokeId, [&dtm, &invokeId, &tell] {
        dtm->TellClient("data access finished " + invokeId, tell);
    });
}

void ParameterManager::FinishAllPendingSingleDataAccessRequests() {
    const auto counts = [&] {
        TraceAlways("ParameterManager --> FinishAllPendingSingleDataAccessRequests m_colSDARequests.Count=" +
                    std::to_string(m_colSDARequests->Count()) +
                    " m_colOnlineRequests.Count=" + std::to_string(m_colOnlineRequests->Count()));
    };
    counts();
    finishAccessRequests(pendingAccessRequests());
    counts();
}

std::vector<std::shared_ptr<SingleDataAccessEntry>> ParameterManager::pendingAccessRequests() const {
    std::vector<std::shared_ptr<SingleDataAccessEntry>> pending;
    pending.reserve(static_cast<std::size_t>(m_colSDARequests->Count()));
    for (const auto& record : *m_colSDARequests)
        pending.push_back(record);
    return pending;
}

void ParameterManager::finishAccessRequests(const std::vector<std::shared_ptr<SingleDataAccessEntry>>& pending) {
    // Each leaves the collection before its client hears of the end, so that a client asking
    // again from inside its callback starts afresh: that request is its next one, not one of these.
    for (const auto& record : pending) {
        // Ended already inside an earlier one's end (the client aborted again), or asked anew.
        if (const auto* held = m_colSDARequests->Find(record->RequestInvokeId()); !held || *held != record)
            continue;
        m_colSDARequests->Remove(record->RequestInvokeId());
        if (const auto client = record->Callback()) {
            client->DTMStatus(0);
            tellAccessFinished(client, record->RequestInvokeId(), false);
        }
    }
}

void ParameterManager::NotifySingleDataAccessClients(const std::string& text, long errorType,
                                                     const std::shared_ptr<dataaccess::IZEBDataAccessCallback>& told) {
    for (long i = 1; i <= m_colSDARequests->Count(); ++i)
        if (const auto client = m_colSDARequests->Item(i)->Callback(); client && client != told)
            client->OnError(errorType, text);
}

// --- requests answered without a transaction ---

void ParameterManager::SetOtherSDAsWithSameItems(const OnlineRequestEntry& answered) {
    TraceAlways("ParameterManager --> SetOtherSDAsWithSameItems Started");
    const auto failure = com::trap([&] {
        const auto owner = requestWaitingFor(answered.invokeId());
        if (!owner || answered.isLateBound())
            return;
        const auto& asked = *com::required(owner->InformationDocument(), kParameterManagerSingleDataAccessClassName, "The answered request reads nothing")
                                 ->Parameter();
        for (const auto& queued : *CommandSequencer()->Requests()) {
            if (queued->commandNumber() != answered.commandNumber() ||
                queued->commandExtension() != answered.commandExtension())
                continue;
            const auto other = com::required(requestWaitingFor(queued->invokeId()), kParameterManagerSingleDataAccessClassName,
                                             "A queued read belongs to no pending request");
            const auto& othersAsked =
                *com::required(other->InformationDocument(), kParameterManagerSingleDataAccessClassName, "The other request reads nothing")->Parameter();
            if (covers(asked, othersAsked))
                queued->communicationReference(answered.communicationReference());
        }
    });
    if (!failure)
        TraceAlways("ParameterManager --> SetOtherSDAsWithSameItems Ended");
}

// --- another device at the connection ---

// The pending reads of the identity are answered with the identity of the device found, from
// copies: the data set keeps the identity of its own device type, which is saved with it.
void ParameterManager::PutDeviceIDsInSDA(const DeviceIdentity& longAddress) {
    m_bWrongDevice = true;
    if (!m_colSDARequests)
        return;
    TraceAlways("ParameterManager --> PutDeviceIDsInSDA Started");
    for (long i = 1; i <= m_colSDARequests->Count(); ++i) {
        const auto record = m_colSDARequests->Item(i);
        com::resumeNext([&] { putAnswer(identityAnswer(*record, longAddress), *record); });
    }
    TraceAlways("ParameterManager --> PutDeviceIDsInSDA Ended");
}

std::shared_ptr<ZEBPDParameterAccess::CXML_Access> ParameterManager::identityAnswer(SingleDataAccessEntry& record,
                                                                                    const DeviceIdentity& longAddress) {
    const auto& information =
        com::required(record.InformationDocument(), kParameterManagerSingleDataAccessClassName, "The request reads nothing");
    auto& offline = *ParameterListManager();
    auto answer = std::make_shared<ZEBPDParameterAccess::CXML_Access>();
    for (const auto& asked : *information->Parameter())
        for (size_t index = 0; index < kIdentityNames.size(); ++index) {
            const auto definition = offline.GetParameterByName(kIdentityNames[index]);
            if (!definition || asked->id() != definition->id())
                continue;
            auto parameter = std::make_shared<ZEBPDParameterAccess::CXML_Parameter>();
            parameter->id(asked->id());
            parameter->tableCode(asked->tableCode());
            parameter->DtmVariable(copyWithValue(
                com::required(offline.GetVariableByName(kIdentityNames[index]), kParameterManagerSingleDataAccessClassName, "An identity variable is missing"),
                identityValue(longAddress, index)));
            answer->Parameter()->Add(std::move(parameter));
        }
    return answer;
}

// --- definitions removed from the data set ---

void ParameterManager::m_objParameterListManager_ParameterRemoved() {
    TraceAlways("ParameterManager --> m_objParameterListManager_ParameterRemoved Started");
    const auto sequencer = CommandSequencer();
    // Held here: the loop walks the collection, which would otherwise die with the call's result.
    const auto invalidRequests = sequencer->GetInvalidRequests();
    for (const auto& invalid : *invalidRequests)
        for (const auto& record : *m_colSDARequests)
            if (record->IncludesInvokeID(invalid->invokeId()))
                record->RemoveInvokeId(invalid->invokeId());
    sequencer->RemoveInvalidRequests();
    TraceAlways("ParameterManager --> m_objParameterListManager_ParameterRemoved Ended");
}

} // namespace PandevDtm
