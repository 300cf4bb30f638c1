#pragma once
// A writer of communication trace records in the FdtTrace format: the communication object
// hands it one record per request sent and per answer received. A writer never fails its
// caller; a record it cannot write is lost.

#include "fdt/FdtTrace.h"

#include <string>

namespace fdt {

class ITraceXml {
public:
    virtual ~ITraceXml() = default;

    // Whether the records reach anything: a writer that drops them all says no, and the caller
    // spares itself the texts of a record.
    virtual bool writesRecords() const { return true; }

    virtual void Trace_Xml(FdtTrace_callingFunction callingFunction, FdtTrace_begin_or_endTrace begin_end_trace,
                           const std::string& instanceId, const std::string& instanceDesc,
                           const std::string& publisherInvokeId, const std::string& subscriberInvokeId,
                           const std::string& description, const std::string& commReff, bool result,
                           const std::string& errorDescription, const std::string& timeStamp,
                           const std::string& sender_or_receiverId, const std::string& frame,
                           const std::string& protocolId) = 0;
};

} // namespace fdt
