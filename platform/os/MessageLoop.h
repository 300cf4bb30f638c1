#pragma once

#include "com/Variant.h"
#include "os/Clock.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace com {
class Dispatchable;
class Error;
} // namespace com

namespace os {

using PostId = uint64_t;

// The one loop of a thread: deferred calls, timers, DoEvents and pumping waits, all on the
// thread's clock. Calls run in due-time order, and calls due at the same time in posting order.
// Nothing here starts a thread: a wait runs due calls on the caller's own stack.
//
// A com::Error that a posted call raises and does not trap goes to the unhandled-error handler,
// never to whoever happened to pump: a program writes it to the debugger and goes on
// (writeToDebugger), the test environment fails the test that did not expect it. Any other
// exception is a fault and propagates.
class MessageLoop {
public:
    // Gets the error and the debugger line that reports it, naming the failed call.
    using UnhandledErrorHandler = std::function<void(const com::Error& error, const std::string& report)>;

    MessageLoop();
    ~MessageLoop();
    MessageLoop(const MessageLoop&) = delete;
    MessageLoop& operator=(const MessageLoop&) = delete;

    static MessageLoop& current();

    // A null clock puts back the system clock. Pending calls keep their remaining wait.
    void setClock(std::shared_ptr<Clock> clock);
    const std::shared_ptr<Clock>& clock() const { return m_clock; }

    // Runs fn once, delayMs from now (a negative delay counts as 0).
    PostId post(int64_t delayMs, std::function<void()> fn);
    // Calls a member by name through the object's dispatch table; the loop holds the object
    // until the call has run or was cancelled.
    PostId post(int64_t delayMs, std::shared_ptr<com::Dispatchable> target, std::string method,
                std::vector<com::Variant> args = {});
    // False when the call already ran or was cancelled. Cancelling a repeating timer from its
    // own callback stops it.
    bool cancel(PostId id);

    // Runs fn intervalMs from now, and then every intervalMs when repeating (at least 1 ms).
    PostId startTimer(int64_t intervalMs, std::function<void()> fn, bool repeating);

    // Runs every call that is due now, including those they post for now.
    void doEvents();
    // Lets ms pass; with pump, calls that fall due run on the way at their due time, without it
    // they wait for the next pump.
    void sleep(int64_t ms, bool pump = true);
    // Pumps until the predicate holds (true) or timeoutMs passed (false).
    bool waitUntil(const std::function<bool()>& predicate, int64_t timeoutMs);

    size_t pendingCount() const { return m_entries.size(); }
    // Drops every pending call and timer.
    void clear();

    // Without a handler the error propagates out of the pump.
    void setUnhandledErrorHandler(UnhandledErrorHandler handler) { m_unhandledErrorHandler = std::move(handler); }
    const UnhandledErrorHandler& unhandledErrorHandler() const { return m_unhandledErrorHandler; }
    // Hands the error of a posted call to the handler; a queue that runs calls of its own on the
    // loop reports their errors here with its own line.
    void reportUnhandled(const com::Error& error, const std::string& report);
    // The programs' handler: the report goes to the debugger output and the loop goes on.
    static void writeToDebugger(const com::Error& error, const std::string& report);

private:
    struct Entry {
        int64_t due = 0;
        uint64_t seq = 0;
        int64_t interval = 0; // 0: runs once
        std::shared_ptr<std::function<void()>> fn;
    };
    using QueueKey = std::pair<int64_t, uint64_t>; // due time, posting sequence

    PostId schedule(int64_t delayMs, int64_t interval, std::function<void()> fn);
    void enqueue(PostId id, Entry& entry, int64_t due);
    // Runs the earliest call due at or before cutoff; false when there is none.
    bool runNext(int64_t cutoff);
    int64_t nextDue() const;

    std::shared_ptr<Clock> m_clock;
    std::unordered_map<PostId, Entry> m_entries;
    std::map<QueueKey, PostId> m_queue;
    PostId m_lastId = 0;
    uint64_t m_lastSeq = 0;
    UnhandledErrorHandler m_unhandledErrorHandler;
};

} // namespace os
