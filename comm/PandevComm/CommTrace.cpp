/*
 * Builds the text of communication trace entries and writes them to the debugger output and the
 * trace file. The entry functions only format: they take views, return a new string and touch no
 * shared state. HARTComm calls them through its traceLine, which builds an entry only while
 * tracing is on and then hands it to AppendTraceLine. That function adds the leading line break
 * and the time of day, so no entry carries either itself.
 */
#include "PandevComm/CommTrace.h"

#include "com/Date.h"
#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Paths.h"
#include "os/TimeOfDay.h"
#include "os/TraceFiles.h"

#include <initializer_list>

namespace PandevComm {

namespace {

constexpr std::string_view kCrLf = "\r\n";

// Adds up the sizes first, so that a single reserve covers the appends that follow. The parts are
// views and need to live only until the call returns, which lets callers pass temporaries.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    std::string text;
    text.reserve(size);
    for (std::string_view part : parts)
        text += part;
    return text;
}

// The head line alone: head, "[", system tag, "]".
std::string headLine(std::string_view head, std::string_view systemTag) { return joined({head, systemTag, "]"}); }

// The head line, a line break and "InvokeId = " with the invoke id; the rest as given.
std::string invokeEntry(std::string_view head, std::string_view systemTag, std::string_view invokeId,
                        std::initializer_list<std::string_view> rest) {
    // The head brings its own opening bracket, so only the closing one is added here. With head
    // "Connect: [", tag "T1" and invoke id "7" the text is "Connect: [T1]", a line break, then
    // "InvokeId = 7".
    std::string text = joined({head, systemTag, "]", kCrLf, "InvokeId = ", invokeId});
    // No separator goes between the parts: a caller that wants a new line passes kCrLf itself.
    for (std::string_view part : rest)
        text += part;
    return text;
}

} // namespace

void AppendTraceLine(std::string_view fileName, std::string_view text) {
    // Comes before the check of the file name, so that the debugger gets the text even when no
    // trace file is set.
    os::Debugger::output(text);
    if (fileName.empty())
        return;
    // Break, time and text are joined beforehand and reach the file in one append.
    const std::string entry = joined({kCrLf, os::timeOfDayText(), " ", text});
    // Tracing never fails its caller.
    com::resumeNext([&] { os::TraceFiles::append(os::nativePath(fileName), entry); });
}

std::string TimeStampText() {
    std::string text = com::Date::now().toIso8601Millis();
    // Whole seconds come without their milliseconds.
    if (text.find('.') == std::string::npos)
        text += ".000";
    return text;
}

std::string connectEntry(std::string_view systemTag, std::string_view invokeId, std::string_view connectRequest) {
    return invokeEntry("Connect: [", systemTag, invokeId, {kCrLf, connectRequest});
}

std::string disconnectEntry(std::string_view systemTag, std::string_view invokeId,
                            std::string_view communicationReference) {
    return invokeEntry("Disconnect: [", systemTag, invokeId,
                       {kCrLf, " CommunicationReference = ", communicationReference});
}

std::string transactionEntry(std::string_view systemTag, std::string_view invokeId,
                             std::string_view communicationReference, std::string_view fieldbusFrame) {
    // The rest starts without a line break, so the reference stays on the invoke id's line:
    // "InvokeId = 7 CommunicationReference = 3". The frame follows on a line of its own.
    return invokeEntry("Transaction: [", systemTag, invokeId,
                       {" CommunicationReference = ", communicationReference, kCrLf, fieldbusFrame});
}

std::string connectDeviceEntry(std::string_view systemTag, std::string_view invokeId,
                               std::string_view connectRequest) {
    return invokeEntry("Connect (ConnectDevice): [", systemTag, invokeId, {kCrLf, connectRequest});
}

std::string connectDeviceResultEntry(std::string_view systemTag, std::string_view invokeId, bool accepted) {
    // The answer also stays on the invoke id's line, as in "InvokeId = 7 returns: True".
    return invokeEntry("Connect (ConnectDevice): [", systemTag, invokeId,
                       {" returns: ", accepted ? "True" : "False"});
}

std::string connectDeviceFailedEntry(std::string_view systemTag, std::string_view invokeId) {
    return invokeEntry("Connect (ConnectDevice): [", systemTag, invokeId, {" FAILED:"});
}

std::string disconnectDeviceEntry(std::string_view systemTag, std::string_view invokeId,
                                  std::string_view communicationReference, std::string_view requestData) {
    return invokeEntry("Disconnect (DisconnectDevice): [", systemTag, invokeId,
                       {kCrLf, "CommunicationReference = ", communicationReference, kCrLf, requestData});
}

std::string transactionDeviceEntry(std::string_view systemTag, std::string_view invokeId,
                                   std::string_view communicationReference, std::string_view document) {
    return invokeEntry("Transaction (TransactionDevice): [", systemTag, invokeId,
                       {kCrLf, "CommunicationReference = ", communicationReference, kCrLf, document});
}

std::string callTransactionErrorEntry(std::string_view systemTag, long number, std::string_view description) {
    // There is no invoke id here, so joined is used directly. The strings made by headLine and
    // to_string live until the whole expression ends, and the views of them stay valid while
    // joined copies.
    return joined({headLine("Transaction (CallTransaction): [", systemTag), kCrLf, "Error Number = ",
                   std::to_string(number), kCrLf, "Error Description = ", description});
}

std::string abortEntry(std::string_view systemTag) { return headLine("Abort: [", systemTag); }

std::string prepareToReleaseEntry(std::string_view systemTag) { return headLine("PrepareToRelease: [", systemTag); }

std::string onPreparedToReleaseCommunicationEntry(std::string_view systemTag) {
    return headLine("OnPreparedToReleaseCommunication: [", systemTag);
}

std::string internalErrorRaiseEntry(std::string_view systemTag, std::string_view description) {
    return joined({headLine("InternalErrorRaise: [", systemTag), kCrLf, "Error Description = ", description});
}

std::string hasPendingRequestsEntry(std::string_view systemTag, std::span<const QueuedRequestText> pending,
                                    const std::optional<QueuedRequestText>& active) {
    // The count covers the pending records alone. HARTComm::HasPendingRequests also answers true
    // for requests in m_waitingForTheWire, which are not passed in, so a count of 0 with "Nothing"
    // active can go with a true result.
    std::string text = joined({headLine("@@Communication_HasPendingRequests: [", systemTag), kCrLf,
                               "\tm_objPendingRequests.Count = ", std::to_string(pending.size()), kCrLf});
    // Each record ends with its own line break, so the active request's line starts fresh even
    // when the list is empty.
    for (const QueuedRequestText& request : pending)
        text += joined({"\t[", request.invokeId, "] ", kCrLf, request.requestData, kCrLf});
    text += "\tm_objActiveRequest = ";
    // An absent active request is written as "Nothing". No line break closes the dump, because the
    // next entry begins with one.
    text += active ? joined({"[", active->invokeId, "] ", kCrLf, active->requestData}) : "Nothing";
    return text;
}

std::string onConnectResponseEntry(std::string_view systemTag, std::string_view invokeId,
                                   std::string_view response) {
    return invokeEntry("OnConnectResponse: [", systemTag, invokeId, {kCrLf, response});
}

std::string onDisconnectResponseEntry(std::string_view systemTag, std::string_view invokeId,
                                      std::string_view response) {
    return invokeEntry("OnDisconnectResponse: [", systemTag, invokeId, {kCrLf, response});
}

std::string onTransactionResponseEntry(std::string_view systemTag, std::string_view invokeId,
                                       std::string_view response) {
    return invokeEntry("OnTransactionResponse: [", systemTag, invokeId, {kCrLf, response});
}

std::string onAbortEntry(std::string_view systemTag, std::string_view communicationReference) {
    // An abort concerns the connection and not one request, so the reference stands where other
    // entries have the invoke id.
    return joined({headLine("OnAbort: [", systemTag), kCrLf, "CommunicationReference = ", communicationReference});
}

} // namespace PandevComm
