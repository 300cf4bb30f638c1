#pragma once

#include "com/Object.h"
#include "fdt/ITraceXml.h"

#include <string>

namespace TraceBook {

// The trace writer the communication object creates: it takes every record and writes none, so
// a shipped DTM leaves no trace file behind. WireLog's writer takes its place for diagnosis.
class CXML_Trace : public com::Object, public fdt::ITraceXml {
public:
    static constexpr const char* ProgId = "TraceBook.CXML_Trace";

    bool writesRecords() const override { return false; }

    void Trace_Xml(fdt::FdtTrace_callingFunction, fdt::FdtTrace_begin_or_endTrace, const std::string&,
                   const std::string&, const std::string&, const std::string&, const std::string&,
                   const std::string&, bool, const std::string&, const std::string&, const std::string&,
                   const std::string&, const std::string&) override {}
};

} // namespace TraceBook
