#pragma once

#include <string>

namespace plinth {

// Where audit-trail documents go: the kernel offers this view to the DTM's objects and passes
// each call on to the frame when the frame keeps an audit trail.
class AuditTrailSink {
public:
    virtual ~AuditTrailSink() = default;

    // True when an entry may be written now.
    virtual bool AuditTrailBegin(const std::string& systemTag) = 0;
    virtual void AuditTrailWrite(const std::string& systemTag, const std::string& document) = 0;
    virtual void AuditTrailEnd(const std::string& systemTag, bool success) = 0;
};

} // namespace plinth
