/*
 * Swaps the thread loop's clock for a manual one and back, clearing the loop before each swap so
 * no call outlives its clock.
 */
#include "os/ManualClockScope.h"

#include "os/MessageLoop.h"

namespace os {

ManualClockScope::ManualClockScope() : ManualClockScope(ManualClock().wallDate()) {}

ManualClockScope::ManualClockScope(com::Date wall)
    : m_loop(MessageLoop::current()), m_clock(std::make_shared<ManualClock>(wall)), m_previous(m_loop.clock()) {
    m_loop.clear();
    m_loop.setClock(m_clock);
}

ManualClockScope::~ManualClockScope() {
    m_loop.clear();
    m_loop.setClock(m_previous);
}

} // namespace os
