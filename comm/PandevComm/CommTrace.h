#pragma once
// The communication trace of the communication object: the entries of its trace file, the
// writing of one entry, and the time stamp of its trace records. The texts are what service
// engineers read in the field, so they are made here once and the object only fills in values.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace PandevComm {

// Sends the text to the debugger output; with a file name, also appends CR LF, the time of day,
// a blank and the text to the file (created when missing). Nothing follows the text: the next
// entry's line break ends it. An entry that cannot be written is lost without a word.
void AppendTraceLine(std::string_view fileName, std::string_view text);

// The local date and time to the millisecond, "2024-03-05T09:05:07.250".
std::string TimeStampText();

// --- Entries of the trace file. Each begins with its head and the system tag in brackets ---

std::string connectEntry(std::string_view systemTag, std::string_view invokeId, std::string_view connectRequest);
std::string disconnectEntry(std::string_view systemTag, std::string_view invokeId,
                            std::string_view communicationReference);
std::string transactionEntry(std::string_view systemTag, std::string_view invokeId,
                             std::string_view communicationReference, std::string_view fieldbusFrame);

// ConnectDevice before the parent's request, with its answer, and when it failed.
std::string connectDeviceEntry(std::string_view systemTag, std::string_view invokeId,
                               std::string_view connectRequest);
std::string connectDeviceResultEntry(std::string_view systemTag, std::string_view invokeId, bool accepted);
std::string connectDeviceFailedEntry(std::string_view systemTag, std::string_view invokeId);

std::string disconnectDeviceEntry(std::string_view systemTag, std::string_view invokeId,
                                  std::string_view communicationReference, std::string_view requestData);
std::string transactionDeviceEntry(std::string_view systemTag, std::string_view invokeId,
                                   std::string_view communicationReference, std::string_view document);
std::string callTransactionErrorEntry(std::string_view systemTag, long number, std::string_view description);

std::string abortEntry(std::string_view systemTag);
std::string prepareToReleaseEntry(std::string_view systemTag);
std::string onPreparedToReleaseCommunicationEntry(std::string_view systemTag);
std::string internalErrorRaiseEntry(std::string_view systemTag, std::string_view description);

// What the queue dump shows of one request record.
struct QueuedRequestText {
    std::string_view invokeId;
    std::string_view requestData;
};

// The queue dump of HasPendingRequests: the pending records in order, then the active one.
std::string hasPendingRequestsEntry(std::string_view systemTag, std::span<const QueuedRequestText> pending,
                                    const std::optional<QueuedRequestText>& active);

std::string onConnectResponseEntry(std::string_view systemTag, std::string_view invokeId,
                                   std::string_view response);
std::string onDisconnectResponseEntry(std::string_view systemTag, std::string_view invokeId,
                                      std::string_view response);
std::string onTransactionResponseEntry(std::string_view systemTag, std::string_view invokeId,
                                       std::string_view response);
std::string onAbortEntry(std::string_view systemTag, std::string_view communicationReference);

} // namespace PandevComm
