#pragma once

#include "com/Object.h"
#include "com/Variant.h"
#include "os/MessageLoop.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace com {
class Dispatchable;
}

namespace plinth {

// Calls a public member by name later, on the thread's message loop: each queued call waits
// TimeToWait milliseconds and then runs once, after the caller's own call chain has returned.
// Its single argument is passed as the member's only argument. Calls still queued when the
// queue is destroyed are cancelled.
class DeferredCallQueue : public com::Object {
public:
    static constexpr const char* kProgId = "PlinthDtm.DeferredCallQueue";
    static constexpr const char* kClassId = "{9A4D2E6B-3C81-4F07-B5E2-0D6F8A1C4B39}";

    DeferredCallQueue();
    ~DeferredCallQueue() override;

    long TimeToWait() const { return m_timeToWait; }
    // A negative wait counts as 0.
    void SetTimeToWait(long ms) { m_timeToWait = ms < 0 ? 0 : ms; }

    // Returns the id of the queued call. The queue holds the object until the call has run or
    // was cancelled; an unknown member makes the call fail when it runs (the error goes to the
    // loop's unhandled-error handler with the line "DeferredCallQueue: <member> failed: ...",
    // not to the caller).
    std::string QueueCall(std::shared_ptr<com::Dispatchable> object, const std::string& methodName,
                          com::Variant argument = {});
    // False when the call already ran, was cancelled or is unknown.
    bool CancelCall(const std::string& queueId);
    // Calls queued and not yet run.
    size_t PendingCount() const { return m_pending->size(); }

private:
    using Pending = std::unordered_map<std::string, os::PostId>;

    long m_timeToWait = 0;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
    unsigned long m_lastId = 0;
};

} // namespace plinth
