#pragma once

#include "com/Object.h"
#include "fdt/ITraceXml.h"

#include <string>
#include <string_view>

namespace WireLog {

// The trace writer that writes: each record becomes one "instanceTrace" element, appended to
// the trace file and sent to the debugger output. For field diagnosis; nothing in the DTM
// creates it, a service engineer's build hands it to the communication object.
class CXML_Trace : public com::Object, public fdt::ITraceXml {
public:
    static constexpr const char* ProgId = "WireLog.CXML_Trace";
    // The records' file when the environment names none (a drive stands for the root).
    static constexpr const char* kDefaultFile = "C:\\trace.txt";
    static constexpr const char* kFileVariable = "PANDEV_WIRELOG_FILE";

    // PANDEV_WIRELOG_FILE when set and not empty, else "C:\trace.txt".
    static std::string fileName();

    // Raises nothing: a record that cannot be built or written is lost, and then no debugger
    // line is written either.
    void Trace_Xml(fdt::FdtTrace_callingFunction callingFunction, fdt::FdtTrace_begin_or_endTrace begin_end_trace,
                   const std::string& instanceId, const std::string& instanceDesc,
                   const std::string& publisherInvokeId, const std::string& subscriberInvokeId,
                   const std::string& description, const std::string& commReff, bool result,
                   const std::string& errorDescription, const std::string& timeStamp,
                   const std::string& sender_or_receiverId, const std::string& frame,
                   const std::string& protocolId) override;

private:
    // The element names of the two enumerations; the empty name for an undefined value.
    static std::string_view CallingFunctionName(fdt::FdtTrace_callingFunction callingFunction);
    static std::string_view BeginOrEndTraceName(fdt::FdtTrace_begin_or_endTrace begin_end_trace);
};

} // namespace WireLog
