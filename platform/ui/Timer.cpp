/*
 * Raises Tick from a repeating timer on the current message loop. A change of Interval or Enabled
 * goes through restart, which cancels the running timer before it starts another, so one Timer
 * never has two running. m_pending holds the id to cancel, or 0 when nothing runs.
 */
#include "ui/Timer.h"

#include "ui/detail/ClassTable.h"
#include "ui/detail/Members.h"

#include "com/Error.h"

namespace ui {

namespace {

constexpr Control::Traits kTimerTraits{Control::HasPosition, 0, 0};

} // namespace

Timer::Timer() : Control(kTimerTraits) {}

Timer::~Timer() { stop(); }

std::string Timer::typeName() const { return "Timer"; }

void Timer::setInterval(int32_t interval) {
    if (interval < 0 || interval > kMaxInterval)
        com::raise(com::err::InvalidPropertyValue, "Timer");
    m_interval = interval;
    restart();
}

void Timer::enabledChanged() { restart(); }

void Timer::restart() {
    stop();
    if (!enabled() || m_interval == 0)
        return;
    std::weak_ptr<Timer> weak = std::static_pointer_cast<Timer>(self());
    m_pending = os::MessageLoop::current().startTimer(
        m_interval,
        [weak] {
            // The locked pointer keeps the timer alive while the handlers run, even if one of them
            // releases the last other reference.
            if (auto timer = weak.lock())
                timer->Tick.raise();
        },
        true);
}

void Timer::stop() {
    if (m_pending != 0)
        os::MessageLoop::current().cancel(m_pending);
    m_pending = 0;
}

const com::DispatchTable& Timer::dispatchTable() const {
    return detail::classTable<Timer>(
        kTimerTraits.members, [](auto& t) { detail::property<&Timer::interval, &Timer::setInterval>(t, "Interval"); });
}

} // namespace ui
