/*
 * Writes each communication step it is told about as one XML record, to a file and to the
 * debugger. Trace_Xml builds the object tree from its arguments, has CXML_Helper turn it into
 * text, appends that to the file and last sends it out as a debugger line. The writer keeps no
 * state between records; the enumeration values become element names through the two tables below.
 */
#include "WireLog/CXML_Trace.h"

#include "WireLog/CXML_FDT.h"
#include "WireLog/CXML_Helper.h"

#include "com/Error.h"
#include "os/Debugger.h"
#include "os/Environment.h"
#include "os/Files.h"
#include "os/Paths.h"

#include <algorithm>
#include <array>

namespace WireLog {

namespace {

// Index = the enumeration's number.
constexpr std::array<std::string_view, 9> kCallingFunctionNames = {
    "",
    "ConnectRequestTrace",
    "ConnectResponseTrace",
    "DisconnectRequestTrace",
    "DisconnectResponseTrace",
    "AbortTrace",
    "OnAbortTrace",
    "TransactionRequestTrace",
    "TransactionResponseTrace",
};
// The empty name at index 0 matters to Trace_Xml: it differs from "beginTrace", so such a record
// is written as an end.
constexpr std::array<std::string_view, 3> kBeginOrEndTraceNames = {"", "beginTrace", "endTrace"};

// A number outside the table, such as -1 or 9 for the nine step names, gives an empty view instead
// of reading beyond the array. The views point to string literals and so stay valid.
template <std::size_t N>
std::string_view nameOf(const std::array<std::string_view, N>& names, int32_t value) {
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        return {};
    return names[static_cast<std::size_t>(value)];
}

// One debugger line: the record's text loses its line breaks.
std::string debuggerLine(std::string_view instanceDesc, std::string_view text) {
    // For "Pandev" and a text of "<a>", a line break and "</a>", the line is
    // "FDT_WIRELOG::Pandev::<a></a>" with one line break at its end. Only the text is filtered;
    // instanceDesc goes in as it is.
    std::string line = "FDT_WIRELOG::";
    line += instanceDesc;
    line += "::";
    std::copy_if(text.begin(), text.end(), std::back_inserter(line), [](char c) { return c != '\r' && c != '\n'; });
    line += "\r\n";
    return line;
}

} // namespace

// The environment is read at each call, so a changed variable holds from the next record on.
std::string CXML_Trace::fileName() {
    auto file = os::getEnv(kFileVariable);
    return file && !file->empty() ? *file : std::string(kDefaultFile);
}

std::string_view CXML_Trace::CallingFunctionName(fdt::FdtTrace_callingFunction callingFunction) {
    return nameOf(kCallingFunctionNames, callingFunction);
}

std::string_view CXML_Trace::BeginOrEndTraceName(fdt::FdtTrace_begin_or_endTrace begin_end_trace) {
    return nameOf(kBeginOrEndTraceNames, begin_end_trace);
}

void CXML_Trace::Trace_Xml(fdt::FdtTrace_callingFunction callingFunction,
                           fdt::FdtTrace_begin_or_endTrace begin_end_trace, const std::string& instanceId,
                           const std::string& instanceDesc, const std::string& publisherInvokeId,
                           const std::string& subscriberInvokeId, const std::string& description,
                           const std::string& commReff, bool result, const std::string& errorDescription,
                           const std::string& timeStamp, const std::string& sender_or_receiverId,
                           const std::string& frame, const std::string& protocolId) {
    // Declared outside the trapped block because the debugger line needs it afterwards.
    std::string text;
    const auto failure = com::trap([&] {
        auto instance = std::make_shared<CXML_InstanceTrace>();
        instance->callingFunction(std::string(CallingFunctionName(callingFunction)));
        instance->instanceId(instanceId);
        instance->instanceDesc(instanceDesc);
        instance->protocolId(protocolId);

        auto step = std::make_shared<CXML_GenericTrace>();
        // Whatever is not a beginning becomes an end, undefined values included, so each step gets
        // exactly one of the two children. The same argument is the sender in one and the receiver
        // in the other.
        if (BeginOrEndTraceName(begin_end_trace) == "beginTrace") {
            auto begin = std::make_shared<CXML_BeginTrace>();
            begin->frame(frame);
            begin->senderId(sender_or_receiverId);
            begin->timeStamp(timeStamp);
            step->XML_beginTrace(std::move(begin));
        } else {
            auto end = std::make_shared<CXML_EndTrace>();
            end->frame(frame);
            end->receiverId(sender_or_receiverId);
            end->timeStamp(timeStamp);
            step->XML_endTrace(std::move(end));
        }
        step->commReff(commReff);
        step->description(description);
        step->publisherInvokeId(publisherInvokeId);
        step->subscriberInvokeId(subscriberInvokeId);
        step->errorDescription(errorDescription);
        step->result(result);
        instance->genericTrace(std::move(step));

        // Root and helper are made anew for each record, because a CXML_Helper goes on storing the
        // first root it was given.
        auto root = std::make_shared<CXML_FDT>();
        root->XML_instanceTrace(std::move(instance));
        // A record that cannot be generated is still written, empty, so the file shows that a
        // step happened.
        CXML_Helper().GenerateXML(text, root);
        // Two empty lines between records.
        os::appendLine(os::nativePath(fileName()), text + "\r\n\r\n");
    });
    // A file that cannot be appended to ends here, as the append runs inside the trap. A failed
    // generation does not: GenerateXML reports it by its return value, and the text just stays
    // empty.
    if (failure)
        return;
    // For a record without text the line is the prefix alone, "FDT_WIRELOG::Pandev::".
    os::Debugger::output(debuggerLine(instanceDesc, text));
}

} // namespace WireLog
