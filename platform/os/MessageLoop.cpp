#include "os/MessageLoop.h"

#include "com/Dispatchable.h"
#include "com/Error.h"
#include "os/Debugger.h"
#include "os/SystemClock.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <optional>

namespace os {

namespace {

void installDateSource() {
    static std::once_flag once;
    std::call_once(once, [] {
        com::Date::setNowSource([] { return MessageLoop::current().clock()->wallDate(); });
    });
}

// now + a wait that may be negative (counts as 0) or huge (saturates instead of wrapping).
int64_t later(int64_t now, int64_t waitMs) {
    if (waitMs <= 0)
        return now;
    return waitMs > std::numeric_limits<int64_t>::max() - now ? std::numeric_limits<int64_t>::max() : now + waitMs;
}

} // namespace

MessageLoop::MessageLoop() : m_clock(std::make_shared<SystemClock>()) { installDateSource(); }

MessageLoop::~MessageLoop() {
    // Pending calls may hold objects whose destructors still use the loop: release them while it lives.
    clear();
}

MessageLoop& MessageLoop::current() {
    thread_local MessageLoop loop;
    return loop;
}

void MessageLoop::setClock(std::shared_ptr<Clock> clock) {
    // Pending calls keep the time they still had to wait, counted on the new clock.
    const int64_t oldNow = m_clock->nowMs();
    m_clock = clock ? std::move(clock) : std::make_shared<SystemClock>();
    const int64_t newNow = m_clock->nowMs();
    std::map<QueueKey, PostId> rebased;
    for (const auto& [key, id] : m_queue) {
        Entry& entry = m_entries.at(id);
        entry.due = later(newNow, entry.due - oldNow);
        rebased.emplace(QueueKey{entry.due, entry.seq}, id);
    }
    m_queue = std::move(rebased);
}

PostId MessageLoop::post(int64_t delayMs, std::function<void()> fn) {
    return schedule(delayMs, 0, std::move(fn));
}

PostId MessageLoop::post(int64_t delayMs, std::shared_ptr<com::Dispatchable> target, std::string method,
                         std::vector<com::Variant> args) {
    if (!target)
        com::raise(com::err::ObjectNotSet, "MessageLoop");
    return schedule(delayMs, 0,
                    [target = std::move(target), method = std::move(method), args = std::move(args)]() mutable {
                        target->invoke(method, args);
                    });
}

PostId MessageLoop::startTimer(int64_t intervalMs, std::function<void()> fn, bool repeating) {
    const int64_t interval = std::max<int64_t>(intervalMs, 1);
    return schedule(interval, repeating ? interval : 0, std::move(fn));
}

PostId MessageLoop::schedule(int64_t delayMs, int64_t interval, std::function<void()> fn) {
    const PostId id = ++m_lastId;
    Entry& entry = m_entries[id];
    entry.interval = interval;
    entry.fn = std::make_shared<std::function<void()>>(std::move(fn));
    enqueue(id, entry, later(m_clock->nowMs(), delayMs));
    return id;
}

void MessageLoop::enqueue(PostId id, Entry& entry, int64_t due) {
    entry.due = due;
    entry.seq = ++m_lastSeq;
    m_queue.emplace(QueueKey{entry.due, entry.seq}, id);
}

bool MessageLoop::cancel(PostId id) {
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
        return false;
    m_queue.erase(QueueKey{it->second.due, it->second.seq});
    m_entries.erase(it);
    return true;
}

void MessageLoop::clear() {
    // Destroying the calls may release objects whose destructors post or cancel: move them out first.
    auto entries = std::move(m_entries);
    m_entries.clear();
    m_queue.clear();
    entries.clear();
}

int64_t MessageLoop::nextDue() const {
    return m_queue.empty() ? std::numeric_limits<int64_t>::max() : m_queue.begin()->first.first;
}

bool MessageLoop::runNext(int64_t cutoff) {
    if (m_queue.empty() || m_queue.begin()->first.first > cutoff)
        return false;
    const PostId id = m_queue.begin()->second;
    m_queue.erase(m_queue.begin());
    auto it = m_entries.find(id);
    auto fn = it->second.fn; // keeps the callable alive while it cancels or re-posts itself
    const bool repeating = it->second.interval > 0;
    if (!repeating)
        m_entries.erase(it);

    const std::optional<com::Error> failure = com::trap(*fn);

    if (repeating) {
        it = m_entries.find(id); // gone when the timer was cancelled meanwhile
        if (it != m_entries.end())
            enqueue(id, it->second, later(m_clock->nowMs(), it->second.interval));
    }
    if (failure)
        reportUnhandled(*failure, "MessageLoop: posted call failed: " + failure->description());
    return true;
}

void MessageLoop::reportUnhandled(const com::Error& error, const std::string& report) {
    if (!m_unhandledErrorHandler)
        throw error;
    // A copy: the handler may replace itself while it runs.
    const UnhandledErrorHandler handler = m_unhandledErrorHandler;
    handler(error, report);
}

void MessageLoop::writeToDebugger(const com::Error&, const std::string& report) { Debugger::output(report); }

void MessageLoop::doEvents() {
    // The cutoff stays fixed, so a timer that falls due again while its callback runs waits for
    // the next pump instead of keeping this one busy.
    const int64_t cutoff = m_clock->nowMs();
    while (runNext(cutoff)) {
    }
}

void MessageLoop::sleep(int64_t ms, bool pump) {
    const auto clock = m_clock; // a call may swap the clock; this wait finishes on its own
    const int64_t target = later(clock->nowMs(), ms);
    if (!pump) {
        clock->sleepUntil(target);
        return;
    }
    for (;;) {
        doEvents();
        const int64_t now = clock->nowMs();
        if (now >= target)
            return;
        clock->sleepUntil(std::clamp(nextDue(), now, target));
    }
}

bool MessageLoop::waitUntil(const std::function<bool()>& predicate, int64_t timeoutMs) {
    const auto clock = m_clock;
    const int64_t deadline = later(clock->nowMs(), timeoutMs);
    for (;;) {
        if (predicate())
            return true;
        const int64_t now = clock->nowMs();
        if (now >= deadline)
            return false;
        const int64_t step = clock->maxIdleStepMs();
        const int64_t wake = std::min({nextDue(), deadline, later(now, step)});
        clock->sleepUntil(std::max(wake, now));
        doEvents();
    }
}

} // namespace os
